// Code-page conversion at the grain of the Win32 calls (MultiByteToWideChar,
// WideCharToMultiByte, OemToCharBuffA); the POSIX body carries the tables of the code pages a
// German system uses.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Symbolic code pages, as the Windows CP_ACP, CP_OEMCP and CP_MACCP.
inline constexpr unsigned kCodePageAnsi = 0, kCodePageOem = 1, kCodePageMac = 2;

unsigned AnsiCodePage();  // 1252 on a German system
unsigned OemCodePage();   // 850 on a German system
unsigned MacCodePage();   // 10000

// MultiByteToWideChar. False when the code page is not available (output then untouched).
bool MultiByteToWide(unsigned codePage, std::string_view bytes, std::u16string& out);
// WideCharToMultiByte with best fit; composeAndDiscard adds WC_COMPOSITECHECK | WC_DISCARDNS.
// Characters without a mapping become the code page's default character ("?"). *usedDefault
// (when given) tells whether that happened. False when the code page is not available.
bool WideToMultiByte(unsigned codePage, std::u16string_view text, std::string& out,
                     bool composeAndDiscard = false, bool* usedDefault = nullptr);
// OemToCharBuffA: OEM bytes to ANSI bytes, length kept.
std::string OemTextToAnsi(std::string_view oem);

// IsDBCSLeadByte: whether the byte starts a double-byte character in the system ANSI code page.
bool IsAnsiLeadByte(unsigned char byte);

// Convenience forms through the system ANSI code page.
std::u16string AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::u16string_view text);

}  // namespace platform
