// The emulated PC's state as bytes, for snapshots: values appended one after the
// other in the machine's own layout. A snapshot is only ever read back by the
// build that wrote it (its header names the build), so plain copies of the
// devices' fields are enough; a reader that runs out of bytes says so instead of
// reading past them, and a bool is read back only from the bytes 0 and 1 (any
// other byte in a bool's place is a damaged state, and loading it is undefined).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace pc {

class StateWriter {
 public:
  explicit StateWriter(std::vector<std::uint8_t>& out) : out_(out) {}

  void put_bytes(const void* data, std::size_t size) {
    if (size == 0) return;  // an empty vector's data() may be null
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out_.insert(out_.end(), bytes, bytes + size);
  }
  // A value with no padding in it (so that the same state always gives the same
  // bytes); a class with padding hands over its fields one by one (`fields`).
  template <typename T>
  void put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>);
    put_bytes(&value, sizeof value);
  }
  template <typename... T>
  void put_fields(const T&... values) {
    (put(values), ...);
  }
  template <typename T>
  void put_vector(const std::vector<T>& values) {
    put(static_cast<std::uint64_t>(values.size()));
    put_bytes(values.data(), values.size() * sizeof(T));
  }

 private:
  std::vector<std::uint8_t>& out_;
};

class StateReader {
 public:
  StateReader(const std::uint8_t* data, std::size_t size) : at_(data), end_(data + size) {}

  bool get_bytes(void* data, std::size_t size) {
    if (failed_ || static_cast<std::size_t>(end_ - at_) < size) {
      failed_ = true;
      return false;
    }
    if (size == 0) return true;  // an empty vector's data() may be null
    std::memcpy(data, at_, size);
    at_ += size;
    return true;
  }
  template <typename T>
  bool get(T& value) {
    static_assert(std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>);
    return get_bytes(&value, sizeof value);
  }
  bool get(bool& value) {
    std::uint8_t byte = 0;
    if (!get_bytes(&byte, 1)) return false;
    if (byte > 1) {
      failed_ = true;
      bad_bool_ = true;
      return false;
    }
    value = byte == 1;
    return true;
  }
  template <std::size_t N>
  bool get(std::array<bool, N>& values) {
    for (bool& value : values)
      if (!get(value)) return false;
    return true;
  }
  template <typename... T>
  bool get_fields(T&... values) {
    return (get(values) && ...);
  }
  // A vector of at most `most` elements.
  template <typename T>
  bool get_vector(std::vector<T>& values, std::size_t most) {
    std::uint64_t size = 0;
    if (!get(size) || size > most) {
      failed_ = true;
      return false;
    }
    values.resize(static_cast<std::size_t>(size));
    return get_bytes(values.data(), values.size() * sizeof(T));
  }

  bool failed() const { return failed_; }
  // Whether it failed at a bool's byte that was neither 0 nor 1, rather than at the end.
  bool failed_at_a_bool() const { return bad_bool_; }
  bool at_end() const { return at_ == end_; }

 private:
  const std::uint8_t* at_;
  const std::uint8_t* end_;
  bool failed_ = false;
  bool bad_bool_ = false;
};

}  // namespace pc
