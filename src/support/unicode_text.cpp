#include <map>
#include <mutex>
#include <utility>

#include "platform/codepages.h"
#include "support/support.h"

namespace support {
namespace {

// Signs whose best fit says something else: "≤ 160 A" must not become "= 160 A".
struct Meaning {
  char16_t unit;
  std::string_view ascii;
};
constexpr Meaning kMeanings[] = {
    {u'\u2264', "<="}, {u'\u2265', ">="}, {u'\u2260', "<>"}, {u'\u2248', "~"}, {u'\u221E', "?"},
};
constexpr char16_t kFirstMeaning = u'\u221E', kLastMeaning = u'\u2265';

unsigned RealCodePage(unsigned codePage) {
  switch (codePage) {
    case platform::kCodePageAnsi: return platform::AnsiCodePage();
    case platform::kCodePageOem: return platform::OemCodePage();
    case platform::kCodePageMac: return platform::MacCodePage();
    default: return codePage;
  }
}

// Whether the code page has the character itself: a best fit does not come back as it.
bool HasCharacter(unsigned codePage, char16_t unit) {
  // The answers per code page never change; asked rarely (a few signs), from any thread.
  static std::mutex mutex;
  static std::map<std::pair<unsigned, char16_t>, bool> known;
  std::lock_guard<std::mutex> lock(mutex);
  const auto key = std::make_pair(RealCodePage(codePage), unit);
  const auto found = known.find(key);
  if (found != known.end()) return found->second;
  std::string bytes;
  std::u16string back;
  const bool has = !platform::WideToMultiByte(key.first, std::u16string_view(&unit, 1), bytes) ||
                   (platform::MultiByteToWide(key.first, bytes, back) && back.size() == 1 &&
                    back[0] == unit);
  known.emplace(key, has);
  return has;
}

}  // namespace

std::string_view MeaningKeptForm(unsigned codePage, char16_t unit) {
  if (unit < kFirstMeaning || unit > kLastMeaning) return {};
  for (const Meaning& m : kMeanings)
    if (m.unit == unit) return HasCharacter(codePage, unit) ? std::string_view() : m.ascii;
  return {};
}

bool UnicodeToCodePage(unsigned codePage, std::u16string_view text, std::string& out,
                       bool composeAndDiscard) {
  size_t i = 0;
  while (i < text.size() && MeaningKeptForm(codePage, text[i]).empty()) ++i;
  if (i == text.size())
    return platform::WideToMultiByte(codePage, text, out, composeAndDiscard);
  std::u16string kept(text.substr(0, i));
  for (; i < text.size(); ++i) {
    const std::string_view ascii = MeaningKeptForm(codePage, text[i]);
    if (ascii.empty())
      kept += text[i];
    else
      kept.append(ascii.begin(), ascii.end());
  }
  return platform::WideToMultiByte(codePage, kept, out, composeAndDiscard);
}

}  // namespace support
