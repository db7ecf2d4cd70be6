/*
 * Turns narrow paths in the ANSI code page into UTF-16 for the wide file calls. A path is switched
 * to the extended "\\?\" form only when it reaches kPlainPathLimit characters, either by itself or
 * once the current folder is prepended. WidePath and AlwaysExtended both convert with Utf16, make
 * the path absolute with FullPath, and prefix it with ExtendedForm. Paths already in the extended
 * or device form pass through unchanged.
 */
#include "platform/win32/wide_path.h"

#include "platform/win32/windows_api.h"

namespace platform::win32 {

namespace {

bool StartsWith(const std::wstring& s, const wchar_t* prefix) {
  return s.compare(0, std::char_traits<wchar_t>::length(prefix), prefix) == 0;
}

bool IsSlash(wchar_t c) {
  return c == L'\\' || c == L'/';
}

bool IsRelative(const std::wstring& path) {
  // "C:x" counts as relative here, because it has no slash after the colon, and so does a rooted
  // "\x" without a drive.
  const bool drive = path.size() >= 3 && path[1] == L':' && IsSlash(path[2]);
  const bool unc = path.size() >= 2 && IsSlash(path[0]) && IsSlash(path[1]);
  return !drive && !unc;
}

std::wstring Utf16(const std::string& path) {
  std::wstring wide;
  if (path.empty()) return wide;
  const int size = static_cast<int>(path.size());
  const int needed = ::MultiByteToWideChar(CP_ACP, 0, path.data(), size, nullptr, 0);
  // If the conversion fails, the result is empty.
  if (needed <= 0) return wide;
  wide.resize(static_cast<size_t>(needed));
  ::MultiByteToWideChar(CP_ACP, 0, path.data(), size, wide.data(), needed);
  return wide;
}

// GetFullPathNameW turns "/" into "\" and resolves "." and "..": the system's own reading of a
// path, which it skips for the extended form.
std::wstring FullPath(const std::wstring& path) {
  DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  DWORD got = ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  // If either call fails, the path comes back unchanged, still relative.
  if (got == 0 || got >= needed) return path;
  full.resize(got);
  return full;
}

bool IsExtendedOrDevice(const std::wstring& path) {
  return StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\");
}

}  // namespace

std::wstring ExtendedForm(const std::wstring& absolute) {
  if (IsExtendedOrDevice(absolute)) return absolute;
  // "\\server\share\f" becomes "\\?\UNC\server\share\f", replacing both leading backslashes. Only
  // backslashes are recognized here, which is why FullPath must run first.
  if (StartsWith(absolute, L"\\\\")) return L"\\\\?\\UNC\\" + absolute.substr(2);
  if (absolute.size() >= 3 && absolute[1] == L':' && absolute[2] == L'\\')
    return L"\\\\?\\" + absolute;
  return absolute;
}

std::wstring WidePath(const std::string& path) {
  const std::wstring wide = Utf16(path);
  if (wide.size() < kPlainPathLimit && !IsRelative(wide)) return wide;
  if (IsExtendedOrDevice(wide)) return wide;
  // A short relative path stays as it is unless the current folder makes it long.
  const std::wstring full = FullPath(wide);
  // The short form keeps its original spelling. With a 30-character current folder, "data\x.xml"
  // gives a full path of about 41 characters, so "data\x.xml" is handed over as it is.
  if (full.size() < kPlainPathLimit) return wide;
  return ExtendedForm(full);
}

std::wstring AlwaysExtended(const std::string& path) {
  const std::wstring wide = Utf16(path);
  return IsExtendedOrDevice(wide) ? wide : ExtendedForm(FullPath(wide));
}

std::string AnsiFromWide(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int needed =
      ::WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  // If the conversion fails, the result is empty.
  if (needed <= 0) return {};
  std::string ansi(static_cast<size_t>(needed), '\0');
  ::WideCharToMultiByte(CP_ACP, 0, wide.data(), size, ansi.data(), needed, nullptr, nullptr);
  return ansi;
}

}  // namespace platform::win32
