/*
 * Lays a finished song out as one run of bytes, appended strictly in file order: title, sample
 * records, order list, tag, pattern cells and sample bodies. Nothing is patched afterwards, so one
 * byte too many shifts all that follows. The header comes to 20 + 31 * 30 + 2 + 128 + 4 = 1084
 * bytes. The samples are walked twice in the same order, since a body carries no marker and is
 * found only through the lengths in the records.
 */
#include "tools/composer/mod_writer.h"

#include <stdexcept>

namespace composer {

namespace {

// Fills exactly width bytes: short text is padded with zeros and longer text is cut without an
// error, so limits must be checked earlier.
void put_text(std::vector<std::uint8_t>& out, const std::string& text, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
  }
}

// Module numbers are big-endian words.
void put_word(std::vector<std::uint8_t>& out, std::size_t value) {
  if (value > 0xFFFF) {
    throw std::runtime_error("value does not fit a module word");
  }
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

}  // namespace

std::vector<std::uint8_t> write_module(const Song& song) {
  std::vector<std::uint8_t> out;
  put_text(out, song.title, 20);
  for (const Sample& s : song.samples) {
    put_text(out, s.name, 22);
    // Sizes are stored halved, so an odd one would lose a byte.
    if (s.data.size() % 2 != 0 || s.loop_start % 2 != 0 || s.loop_length % 2 != 0) {
      throw std::runtime_error("sample sizes must be whole words");
    }
    put_word(out, s.data.size() / 2);
    out.push_back(s.finetune);
    out.push_back(s.volume);
    put_word(out, s.loop_start / 2);
    put_word(out, s.loop_length / 2);
  }
  if (song.order.empty() || song.order.size() > ORDER_SLOTS) {
    throw std::runtime_error("the order list holds 1..128 positions");
  }
  out.push_back(static_cast<std::uint8_t>(song.order.size()));
  out.push_back(song.restart_position);
  for (std::size_t i = 0; i < ORDER_SLOTS; ++i) {
    out.push_back(i < song.order.size() ? song.order[i] : 0);
  }
  put_text(out, "6CHN", 4);
  for (const Pattern& p : song.patterns) {
    for (const Row& row : p) {
      // Sample 18 (0x12) with period 428 (0x1AC), effect 0xC and parameter 0x20 becomes the bytes
      // 11 AC 2C 20.
      for (const Cell& c : row) {
        // Sample number split over two nibbles, 12-bit period, effect and
        // parameter: the 4-byte cell of the format.
        out.push_back(static_cast<std::uint8_t>((c.sample & 0xF0) | ((c.period >> 8) & 0x0F)));
        out.push_back(static_cast<std::uint8_t>(c.period & 0xFF));
        out.push_back(static_cast<std::uint8_t>(((c.sample & 0x0F) << 4) | (c.effect & 0x0F)));
        out.push_back(c.param);
      }
    }
  }
  for (const Sample& s : song.samples) {
    for (const std::int8_t b : s.data) {
      out.push_back(static_cast<std::uint8_t>(b));
    }
  }
  return out;
}

}  // namespace composer
