// Bytes of files on the real disk, whatever file system the code under test has installed:
// fixtures and corpus files are read as they are stored.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// Every byte of the file; empty when it cannot be read.
std::string ReadBytes(const std::string& path);
inline std::string ReadBytes(const std::filesystem::path& path) { return ReadBytes(path.string()); }
// A GAEB fixture of the repository (tests/fixtures/gaeb/NAME).
std::string FixturePath(const std::string& name);
std::string FixtureBytes(const std::string& name);

}  // namespace testing_support
