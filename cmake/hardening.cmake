# The hardening that Debian's dpkg-buildflags gives every package it builds, and
# bindnow beside it (lintian asks for both): checked string and memory calls
# (fortify), a canary in every function with an array on its stack, the
# relocations made read-only once the loader has done them (relro), and every
# symbol bound at start-up so that they can all be (now). Position-independent
# code is the compiler's default on Debian already.
#
# None of this changes what the program computes: the optimisation level stays the
# build type's, and the checks only stop a run that would overflow a buffer.
# The sanitizer build checks more than this and is not packaged; the browser build
# has no ELF loader to harden.
option(QUIB_HARDENING "Build with Debian's hardening flags (fortify, stack protector, relro, bindnow)" ON)

if(QUIB_HARDENING AND NOT QUIB_SANITIZE AND NOT QUIB_FUZZ AND NOT EMSCRIPTEN)
  # _FORTIFY_SOURCE needs the optimiser, so not at -O0; one the compiler defines
  # itself (level 3 on some systems) would clash with ours and is undone first.
  add_compile_options(
    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>"
    -fstack-protector-strong -Wformat -Werror=format-security -Wdate-time)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
