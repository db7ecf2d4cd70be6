/*
 * Points the service-location file at the stub's pipe and gives it back afterwards. Claim saves
 * what the file held before writing the pipe name. Release restores that content or deletes the
 * file, but only if the file still holds exactly what the stub wrote. Every file call retries
 * through WhileHeld while a reader briefly holds the file.
 */
#include "location_file.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "support/support.h"

namespace stub {
namespace {

// A client reading the file holds it shared for a moment: a write or a delete then fails with
// a sharing violation, so try again for a while.
template <typename Step>
uint32_t WhileHeld(Step step) {
  uint32_t error = step();
  // Retries up to 500 times, 10 ms apart, about five seconds in all. Any other error returns at
  // once.
  for (int i = 0; error == platform::kErrorSharingViolation && i < 500; ++i) {
    platform::Sleep(10);
    error = step();
  }
  return error;
}

std::string FirstLine(const std::string& contents) {
  // The line is cut at the first NUL, then at CR or LF: "p1\r\nmore" gives "p1".
  std::string line = contents.substr(0, contents.find('\0'));
  return line.substr(0, line.find_first_of("\r\n"));
}

}  // namespace

uint32_t LocationFile::Claim(const std::string& path, const std::string& pipe) {
  // A second Claim first gives back the earlier one.
  Release();
  std::string old;
  uint32_t error = WhileHeld([&] { return platform::ReadWholeFile(path, old); });
  if (error == 0) {
    previous_ = std::move(old);
  } else if (error != platform::kErrorFileNotFound && error != platform::kErrorPathNotFound) {
    return error;  // not knowing what was there, the stub must not replace it
  }
  contents_ = pipe + "\r\n";
  error = WhileHeld([&] { return platform::WriteWholeFileExclusive(path, contents_); });
  if (error != 0) {
    // On a failed write nothing was replaced, so Release must not restore anything.
    previous_.reset();
    return error;
  }
  path_ = path;
  claimed_ = true;
  return 0;
}

std::string LocationFile::Release() {
  if (!claimed_) return "";
  // Cleared first, so a second call (the destructor's, say) returns "" and touches nothing.
  claimed_ = false;
  std::string now;
  uint32_t error = WhileHeld([&] { return platform::ReadWholeFile(path_, now); });
  if (error == platform::kErrorFileNotFound) {
    // If the file is gone but there was an earlier file, the code falls through and writes that
    // earlier content back.
    if (!previous_) return path_ + " was already removed";
  } else if (error != 0 || now != contents_) {
    return path_ + " names another service now: left as it is";
  }
  if (previous_) {
    error = WhileHeld([&] { return platform::WriteWholeFileExclusive(path_, *previous_); });
    return error == 0 ? path_ + " names " + FirstLine(*previous_) + " again"
                      : "cannot restore " + path_ + " (error " + std::to_string(error) + ")";
  }
  error = WhileHeld([&] { return platform::RemoveFile(path_); });
  return error == 0 ? path_ + " removed"
                    : "cannot remove " + path_ + " (error " + std::to_string(error) + ")";
}

std::optional<std::string> LocationFile::ReplacedName() const {
  if (!previous_) return std::nullopt;
  return FirstLine(*previous_);
}

}  // namespace stub
