#include "richtext/rtf_fonts.h"

#include <algorithm>
#include <string_view>

namespace richtext {
namespace {

// Longer names are cut: no face name comes near this, and a name that keeps growing must not
// be looked at whole again at every change.
constexpr size_t kMaxFontName = 255;

bool EndsWithNoCase(const std::string& text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    char a = text[text.size() - suffix.size() + i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != suffix[i]) return false;
  }
  return true;
}

// The ending that names the script of a font for that character set ("Arial CE").
std::string_view ScriptEnding(uint8_t charset) {
  switch (charset) {
    case 238: return " ce";
    case 204: return " cyr";
    case 161: return " greek";
    case 162: return " tur";
    case 186: return " baltic";
    default: return {};
  }
}

}  // namespace

void TRtfFontTable::SelectEntry(int32_t number) {
  auto it = index_.find(number);
  if (it == index_.end()) {
    it = index_.emplace(number, fonts_.size()).first;
    fonts_.emplace_back();
    fonts_.back().number = number;
    Changed(it->second, true);
  }
  current_ = it->second;
  cacheValid_ = false;
}

void TRtfFontTable::NameChar(uint8_t c) {
  if (current_ >= fonts_.size()) return;
  Font& font = fonts_[current_];
  if (font.named) return;
  if (c == ';') {
    font.named = true;
  } else if (c >= ' ' && font.name.size() < kMaxFontName) {
    font.name += static_cast<char>(c);
    Changed(current_, true);
  }
}

void TRtfFontTable::SetCharset(int32_t value) {
  if (current_ >= fonts_.size()) return;
  fonts_[current_].charset = value >= 256 ? 77 : static_cast<uint8_t>(std::max(0, value));
  Changed(current_, false);
  cacheValid_ = false;
}

// Only fonts changed since the last font table are looked at again, at its end or by the next
// look-up by name: many fonts and many small tables or symbol fields stay linear.
void TRtfFontTable::Changed(size_t index, bool renamed) {
  Font& font = fonts_[index];
  if (!font.changed) {
    font.changed = true;
    changed_.push_back(index);
  }
  if (renamed) Renamed(index);
}

void TRtfFontTable::Renamed(size_t index) {
  Font& font = fonts_[index];
  if (font.renamed) return;
  font.renamed = true;
  renamed_.push_back(index);
}

void TRtfFontTable::FinishTable() {
  for (size_t index : changed_) {
    Font& font = fonts_[index];
    font.changed = false;
    const std::string_view ending = ScriptEnding(font.charset);
    if (ending.empty() || !EndsWithNoCase(font.name, ending)) continue;
    font.name.erase(font.name.size() - ending.size());
    Renamed(index);
  }
  changed_.clear();
}

int TRtfFontTable::CharsetNamed(const std::string& name) {
  for (size_t index : renamed_) {
    Font& font = fonts_[index];
    font.renamed = false;
    if (font.indexed) {
      auto old = byName_.find(font.indexedName);
      old->second.erase(index);
      if (old->second.empty()) byName_.erase(old);
    }
    byName_[font.name].insert(index);
    font.indexedName = font.name;
    font.indexed = true;
  }
  renamed_.clear();
  auto it = byName_.find(name);
  return it == byName_.end() ? -1 : fonts_[*it->second.rbegin()].charset;
}

const TRtfFontTable::Font* TRtfFontTable::Find(int32_t number) const {
  auto it = index_.find(number);
  return it == index_.end() ? nullptr : &fonts_[it->second];
}

int TRtfFontTable::LookUpCharset(int32_t number) {
  const Font* font = Find(number);
  if (!font) font = Find(defaultFont_);
  if (!font) font = &fonts_.front();
  cacheValid_ = true;
  cachedNumber_ = number;
  cachedCharset_ = font->charset;
  return cachedCharset_;
}

}  // namespace richtext
