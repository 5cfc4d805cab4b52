// libFuzzer's entry for the snapshot restore (fuzz/restore_case.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/restore_case.h"
#include "sharing/work_share.h"

// One thread: the cases run one after another, and threads only add noise.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  quib::set_shared_threads(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quib::fuzz::run_restore_case(data, size);
  return 0;
}
