// The service-location file while the stub serves: it names the stub's pipe, and at the end
// it is gone again, or holds what it held before, so that imports find the real service.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace stub {

class LocationFile {
 public:
  LocationFile() = default;
  ~LocationFile() { Release(); }
  LocationFile(const LocationFile&) = delete;
  LocationFile& operator=(const LocationFile&) = delete;

  // Writes `pipe` and CR LF to `path`, keeping what the file held. 0 or the error code.
  uint32_t Claim(const std::string& path, const std::string& pipe);
  // Gives the file back: the old contents, or no file when there was none. A file that names
  // another pipe by now belongs to whoever wrote it and stays. What happened, for the user.
  std::string Release();

  // The first line of the file the stub replaced, if there was one.
  std::optional<std::string> ReplacedName() const;

 private:
  std::string path_;
  std::string contents_;
  std::optional<std::string> previous_;
  bool claimed_ = false;
};

}  // namespace stub
