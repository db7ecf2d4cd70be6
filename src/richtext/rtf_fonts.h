// The RTF font table: fonts by number with their character sets, looked up for every run and by
// name for symbol fields.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace richtext {

inline constexpr int32_t kNoFont = INT32_MIN;

class TRtfFontTable {
 public:
  // Inside the font table: \fN starts or revisits an entry, its text names it, \fcharsetN sets
  // its character set; the table's end cuts script endings off the changed names.
  void SelectEntry(int32_t number);
  void NameChar(uint8_t c);
  void SetCharset(int32_t value);
  void FinishTable();

  // \deffN
  void SetDefault(int32_t number) {
    defaultFont_ = number;
    cacheValid_ = false;
  }
  int32_t Default() const { return defaultFont_; }

  // Character set of font `number`, else of the default font, else of the first; -1 while the
  // table is empty. Asked for every run, so the last answer is kept.
  int Charset(int32_t number) {
    if (fonts_.empty()) return -1;
    if (cacheValid_ && cachedNumber_ == number) return cachedCharset_;
    return LookUpCharset(number);
  }
  // Character set of the last font of the table with this name; -1 when there is none.
  int CharsetNamed(const std::string& name);

 private:
  struct Font {
    int32_t number = 0;
    std::string name;
    uint8_t charset = 1;
    bool named = false;    // the name ended at ";"
    bool changed = false;  // changed since the last font table ended
    bool renamed = false;  // name changed since it was entered in the name index
    bool indexed = false;
    std::string indexedName;  // its key in the name index
  };

  int LookUpCharset(int32_t number);
  const Font* Find(int32_t number) const;
  void Changed(size_t index, bool renamed);
  void Renamed(size_t index);

  std::vector<Font> fonts_;
  std::unordered_map<int32_t, size_t> index_;
  std::vector<size_t> changed_;
  std::vector<size_t> renamed_;
  std::unordered_map<std::string, std::set<size_t>> byName_;
  size_t current_ = SIZE_MAX;
  int32_t defaultFont_ = kNoFont;
  bool cacheValid_ = false;
  int32_t cachedNumber_ = 0;
  int cachedCharset_ = 0;
};

}  // namespace richtext
