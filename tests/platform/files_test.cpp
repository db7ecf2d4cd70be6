/*
 * Exercises the platform file layer, each test in its own scratch folder: attributes with the
 * codes left in LastError, FindFirst, share rules between a holder and later opens, the flushed
 * write and move that replaces a document, directory creation and tree removal, the temp folder,
 * and mapped bytes of a file for one reading. Results are numeric error codes with zero for
 * success, and the same expectations run on both the Windows and POSIX builds. One case, built
 * only on Windows, checks how narrow paths are widened and extended.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string_view>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/process.h"
#include "testing/scratch_folder.h"
#ifdef _WIN32
#include <filesystem>

#include "platform/win32/wide_path.h"
#endif

namespace {

using testing_support::ScratchFolder;

TEST(Files, AttributesAndTheirErrorCodes) {
  ScratchFolder dir("attr");
  std::string file = dir.Write("f.txt", "x");
  uint32_t a = platform::FileAttributes(file);
  ASSERT_NE(a, platform::kInvalidFileAttributes);
  EXPECT_EQ(a & platform::kAttributeDirectory, 0u);
  EXPECT_NE(platform::FileAttributes(dir.path()) & platform::kAttributeDirectory, 0u);
  // A missing leaf must give file-not-found, a missing parent folder path-not-found, and an
  // embedded NUL invalid-name, each with the invalid-attributes value.
  struct Case {
    std::string path;
    uint32_t error;
  } missing[] = {
      {dir / "none.txt", platform::kErrorFileNotFound},
      {dir / "none/none.txt", platform::kErrorPathNotFound},
      {dir / std::string("a\0b", 3), platform::kErrorInvalidName},
  };
  for (const auto& c : missing) {
    EXPECT_EQ(platform::FileAttributes(c.path), platform::kInvalidFileAttributes);
    EXPECT_EQ(platform::LastError(), c.error) << testing::PrintToString(c.path);
  }
}

TEST(Files, FindFirstWithAndWithoutWildcards) {
  ScratchFolder dir("find");
  dir.Write("one.txt", "1");
  platform::MakeDirectory(dir / "sub");
  // isDirectory starts true so the first call must clear it; a wildcard matching nothing and a
  // missing folder both return false.
  bool isDirectory = true;
  EXPECT_TRUE(platform::FindFirst(dir / "one.txt", &isDirectory));
  EXPECT_FALSE(isDirectory);
  EXPECT_TRUE(platform::FindFirst(dir / "*.txt", &isDirectory));
  EXPECT_FALSE(isDirectory);
  EXPECT_TRUE(platform::FindFirst(dir / "sub", &isDirectory));
  EXPECT_TRUE(isDirectory);
  EXPECT_FALSE(platform::FindFirst(dir / "*.none", &isDirectory));
  EXPECT_FALSE(platform::FindFirst(dir / "none/*.txt", &isDirectory));
}

// Who holds the file, and what another open then gets: the Windows share rules, on POSIX by flock.
TEST(Files, SharingFollowsTheHolder) {
  ScratchFolder dir("share");
  std::string file = dir.Write("held.txt", "original");
  // Each row gives how the holder opens, the codes expected from a whole read and an exclusive
  // write while it holds (0 or 32), and whether a second shared or exclusive hold succeeds. An
  // exclusive holder refuses everything; a holder that only denies writing lets reads and a second
  // shared hold through.
  struct Row {
    bool holdExclusive;
    uint32_t read, write;
    bool secondShared, secondExclusive;
  } rows[] = {
      {true, 32, 32, false, false},
      {false, 0, 32, true, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.holdExclusive ? "exclusive holder" : "holder denying write");
    platform::FileHold hold(file, r.holdExclusive);
    ASSERT_TRUE(hold.ok());
    std::string bytes;
    EXPECT_EQ(platform::ReadWholeFile(file, bytes), r.read);
    if (r.read == 0) {
      EXPECT_EQ(bytes, "original");
    }
    EXPECT_EQ(platform::WriteWholeFileExclusive(file, "replaced"), r.write);
    // These temporary holds close at the end of their statement, so each check meets only the
    // row's holder.
    EXPECT_EQ(platform::FileHold(file, false).ok(), r.secondShared);
    EXPECT_EQ(platform::FileHold(file, true).ok(), r.secondExclusive);
  }
  // A refused write has not cut the file, and without a holder everything goes.
  std::string bytes;
  // The loop's holders are gone here, and the content must still be the original despite the
  // writes refused above.
  EXPECT_EQ(platform::ReadWholeFile(file, bytes), 0u);
  EXPECT_EQ(bytes, "original");
  EXPECT_EQ(platform::WriteWholeFileExclusive(file, "new"), 0u);
  EXPECT_EQ(platform::ReadWholeFile(file, bytes), 0u);
  EXPECT_EQ(bytes, "new");
}

// The steps of putting a document in place: a flushed write, a move over the old file that
// another process holding it refuses, and the removal of what is left.
TEST(Files, MoveReplacesTheFileUnlessItIsHeld) {
  ScratchFolder dir("move");
  const std::string target = dir.Write("doc.json", "old");
  const std::string temp = dir / "doc.json.tmp";
  ASSERT_EQ(platform::WriteWholeFileFlushed(temp, "new"), 0u);
  {
    // While the target is held exclusively the move must fail and leave the target as it was; the
    // hold closes at the block's end.
    platform::FileHold hold(target, true);
    ASSERT_TRUE(hold.ok());
    EXPECT_NE(platform::MoveReplacing(temp, target), 0u);
  }
  std::string bytes;
  EXPECT_EQ(platform::ReadWholeFile(target, bytes), 0u);
  EXPECT_EQ(bytes, "old");
  // Once released the move succeeds and uses up the temp file, so repeating it reports
  // file-not-found for the source.
  EXPECT_EQ(platform::MoveReplacing(temp, target), 0u);
  EXPECT_EQ(platform::ReadWholeFile(target, bytes), 0u);
  EXPECT_EQ(bytes, "new");
  EXPECT_EQ(platform::FileAttributes(temp), platform::kInvalidFileAttributes);
  EXPECT_EQ(platform::MoveReplacing(temp, target), platform::kErrorFileNotFound);
  EXPECT_EQ(platform::RemoveFile(target), 0u);
  EXPECT_EQ(platform::FileAttributes(target), platform::kInvalidFileAttributes);
  EXPECT_EQ(platform::RemoveFile(target), platform::kErrorFileNotFound);
}

TEST(Files, ReadAndWriteErrors) {
  ScratchFolder dir("rw");
  std::string bytes = "kept";
  EXPECT_EQ(platform::ReadWholeFile(dir / "none.txt", bytes), platform::kErrorFileNotFound);
  EXPECT_EQ(platform::ReadWholeFile(dir / "none/x.txt", bytes), platform::kErrorPathNotFound);
  // Reading a folder gives access-denied, and none of the three failed reads changed bytes.
  EXPECT_EQ(platform::ReadWholeFile(dir.path(), bytes), platform::kErrorAccessDenied);
  EXPECT_EQ(bytes, "kept");
  EXPECT_EQ(platform::WriteWholeFileExclusive(dir / "none/x.txt", "x"),
            platform::kErrorPathNotFound);
  platform::MakeDirectory(dir / "sub");
  EXPECT_EQ(platform::WriteWholeFileExclusive(dir / "sub", "x"), platform::kErrorAccessDenied);
}

TEST(Files, CreateDirectoryReportsWhyItFailed) {
  ScratchFolder dir("mk");
  EXPECT_TRUE(platform::MakeDirectory(dir / "new"));
  EXPECT_FALSE(platform::MakeDirectory(dir / "new"));
  EXPECT_EQ(platform::LastError(), 183u);  // already exists
  EXPECT_FALSE(platform::MakeDirectory(dir / "none/new"));
  EXPECT_EQ(platform::LastError(), platform::kErrorPathNotFound);
}

TEST(Files, TempPathEndsWithTheDelimiter) {
  std::string temp = platform::TempFolder();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), platform::PathDelimiter());
#ifndef _WIN32
  // TMPDIR is saved and restored around the checks; a set value gets the delimiter appended and an
  // empty one falls back to /tmp/.
  std::string saved = platform::GetEnv("TMPDIR");
  ::setenv("TMPDIR", "/some/where", 1);
  EXPECT_EQ(platform::TempFolder(), "/some/where/");
  ::setenv("TMPDIR", "", 1);
  EXPECT_EQ(platform::TempFolder(), "/tmp/");
  ::setenv("TMPDIR", saved.c_str(), 1);
#endif
}

TEST(Files, RemoveTreeTakesEverythingBelow) {
  ScratchFolder dir("rmtree");
  const std::string root = dir / "root";
  std::string deep = root;
  while (deep.size() < 700) deep += platform::PathDelimiter() + std::string(40, 'd');
  // Each prefix ending before a delimiter is created in order, parents first, because
  // MakeDirectory does not create missing parents.
  for (size_t cut = root.size(); cut != std::string::npos;
       cut = deep.find(platform::PathDelimiter(), cut + 1))
    platform::MakeDirectory(deep.substr(0, cut));
  ASSERT_TRUE(platform::MakeDirectory(deep));
  ASSERT_EQ(platform::WriteWholeFileExclusive(deep + platform::PathDelimiter() + "f", "x"), 0u);
  ASSERT_EQ(platform::WriteWholeFileExclusive(dir / "root/top", "x"), 0u);
  EXPECT_TRUE(platform::RemoveTree(root));
  EXPECT_EQ(platform::FileAttributes(root), platform::kInvalidFileAttributes);
  EXPECT_TRUE(platform::RemoveTree(dir / "missing"));  // gone, as asked
  // A plain file goes as well, on both systems.
  const std::string file = dir.Write("plain.txt", "x");
  EXPECT_TRUE(platform::RemoveTree(file));
  EXPECT_EQ(platform::FileAttributes(file), platform::kInvalidFileAttributes);
}

#ifdef _WIN32
// Short paths go to the wide calls as they are; long ones in the extended form, made absolute
// and spelled the way the system would have read them.
TEST(Files, WidePathsKeepShortPathsAndExtendLongOnes) {
  const std::string l(300, 'l');
  const std::wstring w(300, L'l');
  const std::wstring cwd = std::filesystem::current_path().wstring();
  struct Case {
    std::string in;
    std::wstring out;
  } cases[] = {
      {"", L""},
      {"C:\\short\\a.d83", L"C:\\short\\a.d83"},
      {"C:/short/a.d83 ", L"C:/short/a.d83 "},
      {"\\\\server\\share\\a.d83", L"\\\\server\\share\\a.d83"},
      {"relative.d83", L"relative.d83"},
      {"C:\\Nachtr\xE4ge", L"C:\\Nachtr\u00E4ge"},
      {"C:\\" + l, L"\\\\?\\C:\\" + w},
      {"C:/a/" + l, L"\\\\?\\C:\\a\\" + w},
      {"C:\\a\\..\\.\\" + l + "\\x.d83", L"\\\\?\\C:\\" + w + L"\\x.d83"},
      {"\\\\server\\share\\" + l, L"\\\\?\\UNC\\server\\share\\" + w},
      {"//server/share/" + l, L"\\\\?\\UNC\\server\\share\\" + w},
      {"\\\\?\\C:\\" + l, L"\\\\?\\C:\\" + w},
      {l, L"\\\\?\\" + cwd + L"\\" + w},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.substr(0, 20));
    EXPECT_EQ(platform::win32::WidePath(c.in), c.out);
  }
  EXPECT_EQ(platform::win32::AlwaysExtended("C:\\a\\b"), L"\\\\?\\C:\\a\\b");
  EXPECT_EQ(platform::win32::AnsiFromWide(L"C:\\Nachtr\u00E4ge"), "C:\\Nachtr\xE4ge");
}
#endif

TEST(Files, LocalDateTimeIsPlausible) {
  platform::LocalDateTime t = platform::Now();
  EXPECT_GE(t.year, 2024);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31);
  // Only ranges can be checked, since the clock moves; second may reach 60.
  EXPECT_TRUE(t.hour < 24 && t.minute < 60 && t.second < 61 && t.millisecond < 1000);
}

}  // namespace

namespace {

// A reading's bytes: whole, still there after the reader has passed them, errors as for a
// whole read; on POSIX a file cut by another program while it is mapped reads on as zeros and
// says so, where the process would otherwise die.
TEST(Files, BytesForOneReading) {
  ScratchFolder dir("bytes");
  std::string content;
  // The content grows past 9 MiB of CRLF-ended lines so the mapping spans many 4096-byte pages.
  for (int i = 0; content.size() < (size_t{9} << 20); ++i) content += "line " + std::to_string(i) + "\r\n";
  const std::string file = dir.Write("big.d83", content);
  std::unique_ptr<platform::FileBytes> bytes;
  ASSERT_EQ(platform::OpenFileBytes(file, bytes), 0u);
  ASSERT_EQ(bytes->View().size(), content.size());
  // Passed marks all but the last 10 bytes as read; the whole view must still equal the content
  // afterwards.
  bytes->Passed(content.size() - 10);
  EXPECT_TRUE(bytes->View() == content);  // passed pages come back from the file
  EXPECT_FALSE(bytes->Cut());
  std::unique_ptr<platform::FileBytes> none;
  EXPECT_EQ(platform::OpenFileBytes(dir.path() + "/none.d83", none), platform::kErrorFileNotFound);
  // A folder gives access-denied, and an empty file opens with an empty view.
  EXPECT_EQ(platform::OpenFileBytes(dir.path(), none), platform::kErrorAccessDenied);
  std::unique_ptr<platform::FileBytes> empty;
  ASSERT_EQ(platform::OpenFileBytes(dir.Write("empty.d83", ""), empty), 0u);
  EXPECT_TRUE(empty->View().empty());
#ifndef _WIN32
  // The mapped file is cut to its first 4096 bytes. Sampling the first byte of every later page
  // must find a zero each time: for a size of 9000, pages start at 4096 and 8192, and (9000 - 1) /
  // 4096 is 2.
  ASSERT_EQ(::truncate(file.c_str(), 4096), 0);
  const std::string_view view = bytes->View();
  size_t zeros = 0;
  for (size_t i = 4096; i < view.size(); i += 4096) zeros += view[i] == '\0';
  EXPECT_EQ(zeros, (view.size() - 1) / 4096);
  EXPECT_EQ(view.substr(0, 4096), std::string_view(content).substr(0, 4096));
  // Only after the cut does Cut report true.
  EXPECT_TRUE(bytes->Cut());
#endif
}

}  // namespace
