/*
 * Reads the scene file once, in the constructor; lookups then check each statement's length, so
 * callers can index below the count they asked for.
 */
#include "picture/scene_values.h"

#include <stdexcept>

#include "artkit/source_text.h"

namespace picturetool {

SceneValues::SceneValues(const std::string& path) : path_(path) {
  for (const artkit::SourceLine& line : artkit::read_source(path)) {
    std::vector<double> numbers;
    for (std::size_t i = 1; i < line.words.size(); ++i) {
      numbers.push_back(artkit::number_at(path, line, i));
    }
    // Equal keys keep their insertion order in a multimap, which gives all() its file order.
    values_.emplace(line.words[0], numbers);
  }
}

const std::vector<double>& SceneValues::one(const std::string& name, std::size_t count) const {
  if (values_.count(name) != 1) {
    throw std::runtime_error(path_ + ": needs exactly one '" + name + "'");
  }
  const auto& v = values_.find(name)->second;
  // Extra numbers are accepted and returned too.
  if (v.size() < count) {
    throw std::runtime_error(path_ + ": '" + name + "' needs " + std::to_string(count) + " numbers");
  }
  return v;
}

std::vector<std::vector<double>> SceneValues::all(const std::string& name, std::size_t count) const {
  std::vector<std::vector<double>> out;
  // An absent name gives an empty range, so the result is empty rather than an error.
  const auto range = values_.equal_range(name);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second.size() < count) {
      throw std::runtime_error(path_ + ": '" + name + "' needs " + std::to_string(count) + " numbers");
    }
    out.push_back(it->second);
  }
  return out;
}

}  // namespace picturetool
