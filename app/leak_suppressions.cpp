// Built into the program only under the sanitizers: leaks in system libraries that
// the program cannot free. SDL opens a D-Bus connection while it looks for a
// display, and libdbus keeps what it allocated until dbus_shutdown, which SDL 2.26
// never calls. Not listed at exit, so that a one-line error stays one line.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
