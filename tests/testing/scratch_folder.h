// A fresh folder below the temp folder for one test, removed afterwards. Under Wine every test
// shares the prefix's temp folder, so the name carries the clock and a counter.
#pragma once

#include <atomic>
#include <iterator>
#include <string>

#include "platform/clock.h"
#include "platform/files.h"

namespace testing_support {

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& tag) {
    static std::atomic<int> counter{0};
    path_ = platform::TempFolder() + "gaeb_" + tag + "_" +
            std::to_string(platform::WallClockMilliseconds()) + "_" +
            std::to_string(counter++);
    platform::MakeDirectory(path_);
    path_ += platform::PathDelimiter();
  }
  ~ScratchFolder() { platform::RemoveTree(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The folder, ending in the path delimiter.
  const std::string& path() const { return path_; }
  // A path inside the folder; "/" in `relative` stands for the platform's delimiter.
  std::string operator/(std::string relative) const {
    for (char& c : relative)
      if (c == '/') c = platform::PathDelimiter();
    return path_ + relative;
  }
  // A folder path inside this one, not created, at least `length` characters long and ending in
  // the delimiter: the nested project folders of a company file server, umlauts included.
  std::string LongPath(size_t length) const {
    static const char* const kNames[] = {"Projekte",         "2026",         "2026-123 Neubau Kita",
                                         "04 Ausschreibung", "Los 2 Rohbau", "Nachtr\xE4ge"};
    std::string path = path_;
    for (size_t i = 0; path.size() < length; ++i)
      path += std::string(kNames[i % std::size(kNames)]) + platform::PathDelimiter();
    return path;
  }
  std::string Write(const std::string& relative, const std::string& bytes) const {
    std::string file = *this / relative;
    platform::WriteWholeFileExclusive(file, bytes);
    return file;
  }

 private:
  std::string path_;
};

}  // namespace testing_support
