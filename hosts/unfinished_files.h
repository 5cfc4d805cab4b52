// The temporaries being written right now, by name, for a signal handler that must
// remove them before the process ends at once. Any thread may add and drop names;
// the handler only reads fixed buffers, so it stays async-signal-safe.
#pragma once

#include <string>

namespace pc {

// Holds `path` until dropped; -1 when every slot is taken or the name is too long
// (the file is then only removed by its owner).
int add_unfinished_file(const std::string& path);
void drop_unfinished_file(int slot);

// For a signal handler: unlinks every file still held. Async-signal-safe.
void remove_unfinished_files_now();

}  // namespace pc
