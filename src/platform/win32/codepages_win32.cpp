// Code pages through the system's own conversions (best fit included).
#include "platform/win32/windows_api.h"
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/codepages.h"

namespace platform {

namespace {

// The symbolic numbers 0, 1 and 2 are CP_ACP, CP_OEMCP and CP_MACCP themselves.
bool Available(unsigned codePage) {
  // Numbers 0 to 2 pass without asking the system, because IsValidCodePage knows only real page
  // numbers. A number such as 1252 is checked by the system.
  return codePage <= kCodePageMac || ::IsValidCodePage(codePage);
}

bool IsUnicodePage(unsigned codePage) { return codePage == CP_UTF8 || codePage == CP_UTF7; }

}  // namespace

unsigned AnsiCodePage() { return ::GetACP(); }
unsigned OemCodePage() { return ::GetOEMCP(); }

// Reads the user's default Mac code page as decimal text. A failed call or a zero answer falls
// back to 10000.
unsigned MacCodePage() {
  char buffer[8] = {};
  if (::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTMACCODEPAGE, buffer, sizeof buffer) > 0) {
    unsigned page = static_cast<unsigned>(std::strtoul(buffer, nullptr, 10));
    if (page != 0) return page;
  }
  return 10000;
}

// Works in two passes: the first asks for the length in UTF-16 units, the second converts into a
// buffer of that size. On any failure out keeps its old value, and empty input clears out. Inputs
// over INT_MAX bytes are refused because the API counts in int.
bool MultiByteToWide(unsigned codePage, std::string_view bytes, std::u16string& out) {
  if (!Available(codePage) || bytes.size() > INT_MAX) return false;
  if (bytes.empty()) {
    out.clear();
    return true;
  }
  int size = static_cast<int>(bytes.size());
  int needed = ::MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  if (needed <= 0) return false;
  // char16_t and wchar_t are both 16 bits wide on Windows, so the buffer is handed over by a cast.
  std::u16string result(static_cast<size_t>(needed), u'\0');
  int got = ::MultiByteToWideChar(codePage, 0, bytes.data(), size,
                                  reinterpret_cast<wchar_t*>(result.data()), needed);
  if (got <= 0) return false;
  result.resize(static_cast<size_t>(got));
  out = std::move(result);
  return true;
}

// Uses the same two-pass scheme. usedDefault is reset first, so it reads false on every failing
// path, and it is set only after a successful conversion.
bool WideToMultiByte(unsigned codePage, std::u16string_view text, std::string& out,
                     bool composeAndDiscard, bool* usedDefault) {
  if (usedDefault) *usedDefault = false;
  if (!Available(codePage) || text.size() > INT_MAX) return false;
  if (text.empty()) {
    out.clear();
    return true;
  }
  // The Unicode pages take neither flags nor a used-default flag.
  bool unicodePage = IsUnicodePage(codePage);
  // Example: page 65001 with composeAndDiscard gets flags 0 and a null used-default pointer,
  // because the API rejects both there. Page 1252 gets WC_COMPOSITECHECK | WC_DISCARDNS and
  // reports default characters.
  DWORD flags = (composeAndDiscard && !unicodePage) ? WC_COMPOSITECHECK | WC_DISCARDNS : 0;
  BOOL used = FALSE;
  BOOL* usedPtr = unicodePage ? nullptr : &used;
  auto wide = reinterpret_cast<const wchar_t*>(text.data());
  int size = static_cast<int>(text.size());
  int needed = ::WideCharToMultiByte(codePage, flags, wide, size, nullptr, 0, nullptr, usedPtr);
  if (needed <= 0) return false;
  std::string result(static_cast<size_t>(needed), '\0');
  int got = ::WideCharToMultiByte(codePage, flags, wide, size, result.data(), needed, nullptr,
                                  usedPtr);
  if (got <= 0) return false;
  result.resize(static_cast<size_t>(got));
  out = std::move(result);
  if (usedDefault) *usedDefault = used != FALSE;
  return true;
}

// Converts a copy in place. An empty text returns unchanged because the loop never runs.
std::string OemTextToAnsi(std::string_view oem) {
  std::string ansi(oem);
  // OemToCharBuffA works in place and counts in DWORDs; long texts go in pieces.
  constexpr size_t kPiece = 1u << 30;
  // A text of 2^30 + 5 bytes goes in two calls, one of 2^30 bytes and one of 5.
  for (size_t done = 0; done < ansi.size(); done += kPiece) {
    DWORD piece = static_cast<DWORD>(std::min(kPiece, ansi.size() - done));
    ::OemToCharBuffA(ansi.data() + done, ansi.data() + done, piece);
  }
  return ansi;
}

// Checks against the system's ANSI code page. True marks the first byte of a two-byte character.
bool IsAnsiLeadByte(unsigned char byte) { return ::IsDBCSLeadByte(byte) != 0; }

}  // namespace platform
