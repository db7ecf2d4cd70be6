// The fake file system over the real one: calls without a fault reach the disk, a fault hits
// the path it names and everything below it, for as many calls as it says.
#include "testing/memory_files.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "testing/scratch_folder.h"

namespace testing_support {
namespace {

using Call = MemoryFileSystem::Call;

TEST(FaultyFiles, OverTheSystemsFilesEachFaultHitsItsPathsAndCalls) {
  ScratchFolder scratch("faulty");
  MemoryFileSystem files(platform::SystemFileSystem());
  const std::string file = files.Put(scratch / "sub/a.txt", "bytes");
  const std::string other = files.Put(scratch / "b.txt", "other");
  files.Fail(Call::Read, platform::kErrorAccessDenied, file, 1);
  files.Fail(Call::FileAttributes, platform::kErrorPathNotFound, scratch / "sub");
  files.Fail(Call::Write, platform::kErrorDiskFull);

  std::string bytes;
  EXPECT_EQ(platform::ReadWholeFile(file, bytes), platform::kErrorAccessDenied);
  EXPECT_EQ(platform::ReadWholeFile(file, bytes), platform::kErrorSuccess);  // used up
  EXPECT_EQ(bytes, "bytes");
  EXPECT_EQ(files.Opens(file), 2);

  EXPECT_EQ(platform::FileAttributes(file), platform::kInvalidFileAttributes);
  EXPECT_EQ(platform::LastError(), platform::kErrorPathNotFound);
  EXPECT_NE(platform::FileAttributes(other), platform::kInvalidFileAttributes);
  // A name that merely starts like the folder is not below it.
  EXPECT_EQ(platform::FileAttributes(scratch / "subway"), platform::kInvalidFileAttributes);
  EXPECT_EQ(platform::LastError(), platform::kErrorFileNotFound);

  EXPECT_EQ(platform::WriteWholeFileExclusive(other, "new"), platform::kErrorDiskFull);
  EXPECT_EQ(files.Contents(other), "other");
  EXPECT_TRUE(files.Has(file));
}

TEST(FaultyFiles, HoldCountsReadsAndWritesAlike) {
  MemoryFileSystem files;
  const std::string file = files.Put(files.Path("held.txt"), "x");
  files.Hold(file, 2);
  std::string bytes;
  EXPECT_EQ(platform::ReadWholeFile(file, bytes), platform::kErrorSharingViolation);
  EXPECT_EQ(platform::WriteWholeFileExclusive(file, "y"), platform::kErrorSharingViolation);
  EXPECT_EQ(platform::WriteWholeFileExclusive(file, "y"), platform::kErrorSuccess);
  EXPECT_EQ(files.Contents(file), "y");
  EXPECT_EQ(files.Opens(file), 3);
}

// A write cut short leaves its first bytes; a move replaces its target unless that is held.
TEST(FaultyFiles, InMemoryAWriteStopsPartWayAndAMoveReplaces) {
  MemoryFileSystem files;
  const std::string target = files.Put(files.Path("doc.json"), "old");
  const std::string temp = files.Path("doc.json.tmp");
  files.FailMidWrite(platform::kErrorDiskFull, 2, temp, 1);
  EXPECT_EQ(platform::WriteWholeFileFlushed(temp, "new"), platform::kErrorDiskFull);
  EXPECT_EQ(files.Contents(temp), "ne");
  EXPECT_EQ(platform::WriteWholeFileFlushed(temp, "new"), platform::kErrorSuccess);
  files.Hold(target, 1);
  EXPECT_EQ(platform::MoveReplacing(temp, target), platform::kErrorSharingViolation);
  EXPECT_EQ(platform::MoveReplacing(temp, target), platform::kErrorSuccess);
  EXPECT_EQ(files.Contents(target), "new");
  EXPECT_FALSE(files.Has(temp));
  EXPECT_EQ(platform::RemoveFile(temp), platform::kErrorFileNotFound);
  EXPECT_EQ(platform::RemoveFile(target), platform::kErrorSuccess);
  EXPECT_FALSE(files.Has(target));
}

}  // namespace
}  // namespace testing_support
