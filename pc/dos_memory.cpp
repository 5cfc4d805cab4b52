#include "pc/dos_memory.h"

#include <algorithm>

namespace pc {

DosMemory::DosMemory() : memory_(CONVENTIONAL_PARAGRAPHS * 16u, 0) {
  blocks_[0] = CONVENTIONAL_PARAGRAPHS;  // the program's block
}

void DosMemory::resize_program(std::uint16_t paragraphs) {
  // The program block may shrink freely, and grow only into free memory.
  std::uint32_t limit = CONVENTIONAL_PARAGRAPHS;
  auto next = blocks_.upper_bound(0);
  if (next != blocks_.end()) limit = next->first;
  if (paragraphs <= limit) blocks_[0] = paragraphs;
}

std::uint8_t* DosMemory::allocate(std::uint16_t paragraphs) {
  const std::uint32_t size = paragraphs == 0 ? 1u : paragraphs;  // every block owns an arena header's worth
  // First fit over the gaps between blocks.
  std::uint32_t cursor = 0;
  for (const auto& [start, length] : blocks_) {
    if (start >= cursor + size) break;
    if (start + length > cursor) cursor = start + length;
  }
  if (cursor + size > CONVENTIONAL_PARAGRAPHS) return nullptr;
  blocks_[cursor] = size;
  return memory_.data() + cursor * 16u;
}

void DosMemory::free(std::uint8_t* block) {
  if (block == nullptr || block < memory_.data() || block >= memory_.data() + memory_.size()) return;
  const auto start = static_cast<std::uint32_t>((block - memory_.data()) / 16);
  if (start != 0) blocks_.erase(start);
}

std::uint32_t DosMemory::largest_free() const {
  std::uint32_t best = 0, cursor = 0;
  for (const auto& [start, size] : blocks_) {
    if (start > cursor && start - cursor > best) best = start - cursor;
    cursor = start + size;
  }
  if (CONVENTIONAL_PARAGRAPHS - cursor > best) best = CONVENTIONAL_PARAGRAPHS - cursor;
  return best;
}

void DosMemory::save_state(StateWriter& out) const {
  out.put_vector(memory_);
  out.put(static_cast<std::uint64_t>(blocks_.size()));
  for (const auto& [start, paragraphs] : blocks_) {
    out.put(start);
    out.put(paragraphs);
  }
}

bool DosMemory::restore_state(StateReader& in) {
  std::vector<std::uint8_t> memory;
  std::uint64_t count = 0;
  if (!in.get_vector(memory, memory_.size()) || memory.size() != memory_.size() || !in.get(count) ||
      count > CONVENTIONAL_PARAGRAPHS)
    return false;
  // Blocks in the order saved: each after the one before it and all within the
  // arena (the allocator's gap search relies on that).
  std::map<std::uint32_t, std::uint32_t> blocks;
  std::uint32_t free_from = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::uint32_t start = 0, paragraphs = 0;
    if (!in.get(start) || !in.get(paragraphs)) return false;
    if (start < free_from || start > CONVENTIONAL_PARAGRAPHS || paragraphs > CONVENTIONAL_PARAGRAPHS - start)
      return false;
    blocks[start] = paragraphs;
    free_from = start + paragraphs;
  }
  std::copy(memory.begin(), memory.end(), memory_.begin());
  blocks_ = std::move(blocks);
  return true;
}

void DosMemory::copy_contents(const DosMemory& other) {
  std::copy(other.memory_.begin(), other.memory_.end(), memory_.begin());
  blocks_ = other.blocks_;
}

}  // namespace pc
