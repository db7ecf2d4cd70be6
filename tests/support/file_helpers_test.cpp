/*
 * Checks the support library's file helpers against real folders on disk: presence tests for files
 * and folders, adding and stripping the trailing delimiter, recursive folder creation, temp
 * subfolders, and loading whole files or lines, with the EInOutError they raise. Paths are written
 * with '/' and passed through D, so one table serves every platform. The retry test swaps in
 * FakeClock and MemoryFileSystem, so the hundred-try rule is counted through opens and pauses
 * instead of being waited out. Windows-only cases cover drive letters and other spellings of a
 * path far past MAX_PATH.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "support/support.h"
#include "testing/assertions.h"
#include "testing/fake_clock.h"
#include "testing/memory_files.h"
#include "testing/scratch_folder.h"

namespace {

using testing_support::ScratchFolder;
using testing_support::Thrown;

// Read once when the test binary starts; D and the delimiter expectations compare against this
// value.
const char kDelim = platform::PathDelimiter();
// Takes its argument by value and returns it with every '/' swapped, so on a '/' platform the text
// comes back unchanged.
std::string D(std::string s) {  // "/" in a literal stands for the platform delimiter
  for (char& c : s)
    if (c == '/') c = kDelim;
  return s;
}

TEST(Presence, FilesFoldersAndOddPaths) {
  ScratchFolder dir("presence");
  std::string file = dir.Write("plain.txt", "x");
  // The name holds a blank, a semicolon, a byte above ASCII and shell-special characters, so the
  // presence checks cannot be judging names by their content.
  std::string odd = dir.Write("a b;\xE4#%&!.txt", "x");
  platform::MakeDirectory(dir / "sub");
  struct Case {
    std::string path;
    // found is what FindFileIsPresent should answer, and the table wants false for folders; an
    // embedded NUL, a path below a file and the empty path must be absent for all three checks.
    bool file, folder, found;
  } cases[] = {
      {file, true, false, true},
      {odd, true, false, true},
      {dir / "sub", false, true, false},
      {dir.path(), false, true, false},
      {dir / "missing.txt", false, false, false},
      {dir / "missing/deeper/x.txt", false, false, false},
      {file + D("/below-a-file"), false, false, false},
      {dir / std::string("nul\0.txt", 8), false, false, false},
      {"", false, false, false},
  };
  for (const auto& c : cases) {
    // Every case reports from the same EXPECT lines, so the trace adds the path that failed.
    SCOPED_TRACE(c.path);
    EXPECT_EQ(support::FileIsPresent(c.path), c.file);
    EXPECT_EQ(support::FolderIsPresent(c.path), c.folder);
    EXPECT_EQ(support::FindFileIsPresent(c.path), c.found);
  }
}

TEST(Presence, FileHeldExclusivelyElsewhereIsPresentButUnreadable) {
  ScratchFolder dir("held");
  std::string file = dir.Write("held.txt", "data");
  // While the exclusive hold is open, the file stays visible to FileIsPresent, yet opening it for
  // reading is refused.
  platform::FileHold hold(file, /*exclusive=*/true);
  ASSERT_TRUE(hold.ok());
  EXPECT_TRUE(support::FileIsPresent(file));
  std::string bytes;
  EXPECT_EQ(platform::ReadWholeFile(file, bytes), platform::kErrorSharingViolation);
  // LoadFileBytes turns the refused open into an EInOutError with code 32, and its message must
  // contain the file's path.
  auto e = Thrown<support::EInOutError>([&] { support::LoadFileBytes(file); });
  ASSERT_TRUE(e);
  EXPECT_EQ(e->ErrorCode, 32);
  EXPECT_NE(std::string(e->what()).find(file), std::string::npos);
}

TEST(Paths, AddAndStripBackslash) {
  // AddBackslash adds one delimiter unless the text is empty or already ends with one;
  // StripBackslash removes exactly one, so "/data//" keeps one. With a backslash delimiter a lone
  // letter counts as a drive and gets ":\", "C:" stays as it is, and a lone digit only gets "\".
  struct Case {
    std::string in, added, stripped;
  } cases[] = {
      {"", "", ""},
      {D("/data"), D("/data/"), D("/data")},
      {D("/data/"), D("/data/"), D("/data")},
      {D("/data//"), D("/data//"), D("/data/")},
      {"x", kDelim == '\\' ? "x:\\" : "x/", "x"},
#ifdef _WIN32
      {"C", "C:\\", "C"},
      {"c", "c:\\", "c"},
      {"C:", "C:", "C:"},
      {"C:\\data", "C:\\data\\", "C:\\data"},
      {"7", "7\\", "7"},
#else
      {"a:", "a:/", "a:"},  // no drive letters here
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(support::AddBackslash(c.in), c.added);
    EXPECT_EQ(support::StripBackslash(c.in), c.stripped);
  }
}

TEST(MakeFolderPath, BuildsEveryMissingParentTopDown) {
  ScratchFolder dir("mkdir");
  platform::MakeDirectory(dir / "a");
  // Only "a" exists, and the trailing delimiter is accepted; both b and c must be created.
  EXPECT_TRUE(support::MakeFolderPath(dir / "a/b/c/"));
  EXPECT_TRUE(support::FolderIsPresent(dir / "a/b"));
  EXPECT_TRUE(support::FolderIsPresent(dir / "a/b/c"));
  EXPECT_TRUE(support::MakeFolderPath(dir / "a/b/c"));  // present already
  EXPECT_TRUE(support::MakeFolderPath(dir / "x/y/z"));
  EXPECT_TRUE(support::FolderIsPresent(dir / "x/y/z"));
}

// Paths that cannot be made return false and leave nothing behind. An empty path and a bare
// relative name throw instead, with code 3 and the message checked below.
TEST(MakeFolderPath, FailuresAreFalseOrTheInOutError) {
  ScratchFolder dir("mkdir_fail");
  std::string file = dir.Write("file", "x");
  EXPECT_FALSE(support::MakeFolderPath(file + D("/sub/deeper")));
  EXPECT_FALSE(support::FolderIsPresent(file + D("/sub")));
  // The explicit length of 10 keeps the NUL inside the path, where the literal alone would stop.
  EXPECT_FALSE(support::MakeFolderPath(dir / std::string("bad\0name/x", 10)));
#ifdef _WIN32
  EXPECT_FALSE(support::MakeFolderPath("Q:\\missing\\drive\\"));
#endif
  // Empty, and a relative name whose parent runs out: the recursion reaches an empty path.
  for (std::string bad : {std::string(), std::string("no_delimiter_zz9")}) {
    SCOPED_TRACE("'" + bad + "'");
    auto e = Thrown<support::EInOutError>([&] { support::MakeFolderPath(bad); });
    ASSERT_TRUE(e);
    EXPECT_STREQ(e->what(), "Verzeichnis kann nicht erstellt werden");
    EXPECT_EQ(e->ErrorCode, 3);
  }
}

TEST(MakeFolderPath, DeepPathDoesNotExhaustTheStack) {
  ScratchFolder dir("deep");
  // Below a file, so that none of the 20,000 levels can be created: where long paths work,
  // creating thousands of folders under Wine would take minutes. Far too long for the system:
  // the answer is the system's, but there is one.
  std::string deep = dir.Write("file", "x");
  // Each step adds two characters, so the path is about 40,000 characters past the file. Only the
  // absence of an exception is checked, not the result.
  for (int i = 0; i < 20000; ++i) deep += D("/d");
  EXPECT_NO_THROW(support::MakeFolderPath(deep));
}

// Far past MAX_PATH: on Windows only the wide calls in their extended form get there.
TEST(LongPaths, EveryHelperReachesDeepProjectFolders) {
  ScratchFolder dir("long");
  const std::string folder = dir.LongPath(600);
  ASSERT_TRUE(support::MakeFolderPath(folder));
  EXPECT_TRUE(support::FolderIsPresent(folder));
  EXPECT_FALSE(support::FileIsPresent(folder));
  // Appending the name directly relies on LongPath ending with a delimiter.
  const std::string file = folder + "LV Rohbau.d83";
  ASSERT_EQ(platform::WriteWholeFileExclusive(file, "one\r\ntwo\r\n"), 0u);
  EXPECT_TRUE(support::FileIsPresent(file));
  EXPECT_TRUE(support::FindFileIsPresent(file));
  // A wildcard pattern is found too, so FindFileIsPresent matches patterns as well as exact names.
  EXPECT_TRUE(support::FindFileIsPresent(folder + "*.d83"));
  EXPECT_FALSE(support::FolderIsPresent(file));
  EXPECT_EQ(support::LoadFileBytes(file), "one\r\ntwo\r\n");
  std::vector<std::string> lines;
  // The CRLF pairs split into two lines, and the final line end adds no empty line.
  support::LoadLinesWithRetry(lines, file);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
  {
    // The hold lives only inside this block and is released at its brace, so the missing-path
    // checks that follow run without it.
    platform::FileHold hold(file, /*exclusive=*/true);
    ASSERT_TRUE(hold.ok());
    EXPECT_TRUE(support::FileIsPresent(file));
    std::string bytes;
    EXPECT_EQ(platform::ReadWholeFile(file, bytes), platform::kErrorSharingViolation);
  }
  // Missing long paths fail as short ones do, with the same codes and the same message.
  for (const auto& [missing, code] :
       {std::pair{file + ".bak", 2}, std::pair{folder + D("x/y.d83"), 3}}) {
    // The full path runs to hundreds of characters, so only its last 20 go into the trace.
    SCOPED_TRACE(missing.substr(missing.size() - 20));
    EXPECT_FALSE(support::FileIsPresent(missing));
    EXPECT_FALSE(support::FindFileIsPresent(missing));
    auto e = Thrown<support::EInOutError>([&] { support::LoadFileBytes(missing); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ErrorCode, code);
    const std::string reason =
        code == 2 ? "Die Datei wurde nicht gefunden." : "Der Pfad wurde nicht gefunden.";
    // The literal is split after \xF6 because a hex escape would otherwise swallow the following
    // 'f' as another hex digit.
    EXPECT_EQ(e->what(), "Datei \"" + missing +
                             "\" kann nicht ge\xF6"
                             "ffnet werden. " +
                             reason);
  }
#ifdef _WIN32
  // The system's own spellings of the same file, which the extended form would not resolve.
  std::string slashes = file;
  for (char& c : slashes)
    if (c == '\\') c = '/';
  // The Nachtr\xE4ge folder never exists; the test expects ".." and "." to be resolved as text, so
  // the detour names the same file.
  const std::string detour = folder + "Nachtr\xE4ge\\..\\.\\LV Rohbau.d83";
  for (const std::string& same : {slashes, detour}) {
    SCOPED_TRACE(same.substr(same.size() - 30));
    EXPECT_TRUE(support::FileIsPresent(same));
    EXPECT_EQ(support::LoadFileBytes(same), "one\r\ntwo\r\n");
  }
#endif
}

TEST(TempFolders, SubFolderOfTheTempFolderIsCreated) {
  // TempPath ends with a delimiter. TempSubFolder("") returns ZVTempDir with a trailing delimiter
  // and creates it, and a named subfolder goes beneath it.
  std::string temp = support::TempPath();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), kDelim);
  EXPECT_EQ(support::TempSubFolder(""), temp + D("ZVTempDir/"));
  EXPECT_TRUE(support::FolderIsPresent(temp + "ZVTempDir"));
  // The wall-clock suffix keeps the subfolder name from clashing with one left behind by an
  // earlier run.
  std::string sub = "gaeb_sub_" + std::to_string(platform::WallClockMilliseconds());
  std::string made = support::TempSubFolder(sub);
  EXPECT_EQ(made, temp + D("ZVTempDir/") + sub + kDelim);
  EXPECT_TRUE(support::FolderIsPresent(made));
  // Only the new subfolder is removed; ZVTempDir is left in place.
  std::filesystem::remove(std::filesystem::path(made));
}

TEST(LoadLinesWithRetry, SplitsEveryLineEndAndStopsAtNul) {
  ScratchFolder dir("lines");
  // A lone CR, a lone LF and CRLF each end a line, a final line end adds no empty line, and a NUL
  // ends the whole read, so "name\0rest..." gives only "name".
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"pipe", {"pipe"}},
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"a\r\n", {"a"}},
      {"a\n\nb\r\n\r\n", {"a", "", "b", ""}},
      {"\r\n", {""}},
      {std::string("name\0rest\r\nmore", 16), {"name"}},
  };
  for (const auto& c : cases) {
    std::string file = dir.Write("l.txt", c.bytes);
    // The "old" entry shows that the result replaces the vector's contents instead of being
    // appended to them.
    std::vector<std::string> lines = {"old"};
    support::LoadLinesWithRetry(lines, file);
    EXPECT_EQ(lines, c.lines) << testing::PrintToString(c.bytes);
  }
  std::vector<std::string> untouched = {"kept"};
  // A missing file throws nothing here and leaves the earlier contents in place.
  support::LoadLinesWithRetry(untouched, dir / "missing.txt");
  EXPECT_EQ(untouched, std::vector<std::string>{"kept"});
}

// The service-location file held by another process: a try every 100 ms, a hundred in all; the
// hundredth failure reaches the caller and the lines stay as they were.
TEST(LoadLinesWithRetry, RetriesAHeldFileAHundredTimes) {
  struct Case {
    // Trace of the cases: with heldOpens 99, opens 1 to 99 fail, each followed by a 100 ms pause,
    // and the hundredth succeeds. With 100 or for good, all hundred fail, and there is no pause
    // after the last try, so there are 99 pauses and then error 32.
    int heldOpens;  // negative: held for good
    int opens;
    size_t pauses;
    bool fails;
  } cases[] = {
      {0, 1, 0, false},
      {1, 2, 1, false},
      {20, 21, 20, false},
      {99, 100, 99, false},
      {100, 100, 99, true},
      {-1, 100, 99, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("held for " + std::to_string(c.heldOpens) + " opens");
    // A fresh clock for each case, so Pauses lists only this case's sleeps.
    testing_support::FakeClock clock;
    testing_support::MemoryFileSystem files;
    const std::string file = files.Put(files.Path("ZVTempDir/ZVX.TXT"), "pipe-name\r\n");
    files.Hold(file, c.heldOpens);
    std::vector<std::string> lines = {"old"};
    if (c.fails) {
      auto e = Thrown<support::EInOutError>([&] { support::LoadLinesWithRetry(lines, file); });
      EXPECT_TRUE(e && e->ErrorCode == 32);
      EXPECT_EQ(lines, std::vector<std::string>{"old"});
    } else {
      support::LoadLinesWithRetry(lines, file);
      EXPECT_EQ(lines, std::vector<std::string>{"pipe-name"});
    }
    EXPECT_EQ(files.Opens(file), c.opens);
    EXPECT_EQ(clock.Pauses(), std::vector<uint32_t>(c.pauses, 100));
  }
}

TEST(LoadFileBytes, KeepsEveryByteAndNamesTheMissingFile) {
  ScratchFolder dir("bytes");
  std::string all;
  // All 256 byte values, NUL, CR and LF among them, must come back unchanged, so no text
  // conversion takes place.
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  EXPECT_EQ(support::LoadFileBytes(dir.Write("all.bin", all)), all);
  // A missing file in an existing folder gives code 2, and a missing folder gives code 3.
  for (const auto& [name, code] : {std::pair{"none.txt", 2}, std::pair{"none/none.txt", 3}}) {
    auto e = Thrown<support::EInOutError>([&] { support::LoadFileBytes(dir / name); });
    EXPECT_TRUE(e && e->ErrorCode == code) << name;
  }
}

}  // namespace
