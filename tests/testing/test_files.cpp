/*
 * Reads files straight through std::ifstream, beside any installed platform file system, and finds
 * fixtures below the GAEB_FIXTURES folder.
 */
#include "testing/test_files.h"

#include <fstream>
#include <iterator>

namespace testing_support {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string FixturePath(const std::string& name) {
  return std::string(GAEB_FIXTURES) + "/gaeb/" + name;
}

std::string FixtureBytes(const std::string& name) { return ReadBytes(FixturePath(name)); }

}  // namespace testing_support
