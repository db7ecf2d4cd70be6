// The parts of the seam that are the same on every system.
#include <atomic>
#include <memory>
#include <string>
#include <utility>

#include "platform/clock.h"
#include "platform/codepages.h"
#include "platform/files.h"
#include "platform/locale.h"
#include "platform/pipes.h"
#include "platform/system_separator.h"
#include "platform/test_hooks.h"

namespace platform {

namespace {
// Zero means no override, and DecimalSeparator then asks the system. So a zero separator can never
// be forced.
std::atomic<char> overriddenSeparator{0};
// Null means the system's own implementation. The pointers are not owned, so whatever a test
// installs must outlive every call made while it is installed.
std::atomic<PipeTransport*> installedTransport{nullptr};
std::atomic<Clock*> installedClock{nullptr};
std::atomic<FileSystem*> installedFiles{nullptr};

// Loads the pointer once per call. A Set… between two calls switches every later caller at once,
// and null falls through to the system accessor's static instance.
template <class T>
T& InstalledOr(const std::atomic<T*>& installed, T& (*system)()) {
  T* t = installed.load();
  return t ? *t : system();
}
}  // namespace

PipeTransport& CurrentPipeTransport() { return InstalledOr(installedTransport, SystemPipeTransport); }
void SetPipeTransport(PipeTransport* transport) { installedTransport.store(transport); }
Clock& CurrentClock() { return InstalledOr(installedClock, SystemClock); }
void SetClock(Clock* clock) { installedClock.store(clock); }
FileSystem& CurrentFileSystem() { return InstalledOr(installedFiles, SystemFileSystem); }
void SetFileSystem(FileSystem* files) { installedFiles.store(files); }

namespace {
// Bytes read whole into memory of their own.
class ReadBytes final : public FileBytes {
 public:
  // The view is taken after the move, so it points into this object's own member rather than the
  // moved-from parameter, and it stays valid for the object's lifetime.
  explicit ReadBytes(std::string bytes) : bytes_(std::move(bytes)) { view_ = bytes_; }

 private:
  std::string bytes_;
};
}  // namespace

std::unique_ptr<FileBytes> BytesReadWhole(std::string bytes) {
  return std::make_unique<ReadBytes>(std::move(bytes));
}

// The fallback for file systems without a cheaper way to open. It reads the whole file. On an
// error it returns that error at once and leaves bytes untouched.
uint32_t FileSystem::OpenFileBytes(const std::string& path, std::unique_ptr<FileBytes>& bytes) {
  std::string contents;
  if (uint32_t error = ReadWholeFile(path, contents)) return error;
  bytes = BytesReadWhole(std::move(contents));
  return kErrorSuccess;
}

char DecimalSeparator() {
  char forced = overriddenSeparator.load();
  return forced ? forced : SystemDecimalSeparator();
}

void OverrideDecimalSeparator(char separator) { overriddenSeparator.store(separator); }

// An empty input gives an empty result, because the output string starts empty.
std::u16string AnsiToWide(std::string_view ansi) {
  std::u16string out;
  MultiByteToWide(kCodePageAnsi, ansi, out);
  return out;
}

std::string WideToAnsi(std::u16string_view text) {
  std::string out;
  WideToMultiByte(kCodePageAnsi, text, out);
  return out;
}

}  // namespace platform
