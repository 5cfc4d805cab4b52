// libFuzzer's entry for the snapshot restore (fuzz/restore_case.h).
#include <cstddef>
#include <cstdint>

#include "fuzz/restore_case.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quib::fuzz::run_restore_case(data, size);
  return 0;
}
