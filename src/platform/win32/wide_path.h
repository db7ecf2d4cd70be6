// ANSI paths for the wide file calls. The narrow calls stop at MAX_PATH; the wide ones reach
// 32,767 characters when handed the extended form ("\\?\C:\..." or "\\?\UNC\server\share\...").
#pragma once

#include <string>

namespace platform::win32 {

// Below this length a path is handed over as it is, so short paths meet exactly the rules the
// narrow calls applied. CreateDirectory's own limit (MAX_PATH less room for an 8.3 name) is the
// lowest of the calls, so one threshold serves them all.
inline constexpr size_t kPlainPathLimit = 248;

// The path in UTF-16, converted with the ANSI code page as the narrow calls convert it; from
// kPlainPathLimit characters on, made absolute and put in the extended form.
std::wstring WidePath(const std::string& path);

// The path made absolute and in the extended form, whatever its length.
std::wstring AlwaysExtended(const std::string& path);

// An absolute path in the extended form; device and already extended paths stay as they are,
// as does anything that is neither a drive nor a UNC path.
std::wstring ExtendedForm(const std::wstring& absolute);

// Back to ANSI bytes, as the narrow calls hand out their texts.
std::string AnsiFromWide(const std::wstring& wide);

}  // namespace platform::win32
