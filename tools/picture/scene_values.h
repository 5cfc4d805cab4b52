// The picture's scene description: named lists of numbers, one statement a line
// ("sun 146 82 15"). A name may appear more than once (clouds, hills).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace picturetool {

class SceneValues {
 public:
  explicit SceneValues(const std::string& path);

  // The numbers of the only statement with this name; throws if there is not exactly
  // one, or if it has fewer than count numbers.
  const std::vector<double>& one(const std::string& name, std::size_t count) const;
  double value(const std::string& name) const { return one(name, 1)[0]; }

  // The numbers of every statement with this name, in file order.
  std::vector<std::vector<double>> all(const std::string& name, std::size_t count) const;

 private:
  std::string path_;
  std::multimap<std::string, std::vector<double>> values_;
};

}  // namespace picturetool
