/*
 * Exercises the installer's choice of folders and files against real disk and process state. It
 * checks which download folder is accepted, judged by path length, free space on its drive and
 * whether the package name can be taken, and where the product folder goes inside a chosen folder.
 * It also checks the default program-files and download candidate folders, the rewriting of the
 * channel header file, and counting and ending a running product by its exact image name. Free
 * space comes from a query callback, so thresholds are tested without filling a disk. Each test
 * makes its own folder below the temporary folder and removes what it made.
 */
#include "install/install_target.h"

#include <windows.h>

#include <string>

#include "gtest/gtest.h"
#include "tests/ui/core/test_files.h"

namespace {

using ui::test::ReadFileBytes;
using ui::test::WriteFileBytes;

// A fresh folder, without the trailing backslash the folder checks are given.
std::wstring MakeTempDir(const wchar_t* name) {
  std::wstring dir = ui::test::MakeTempDir(name);
  // Drops the separator the helper ends its result with, so the tests' "\\name" joins give exactly
  // one backslash.
  dir.pop_back();
  return dir;
}

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A free-space query that reports the given byte count for whatever drive it is asked about and
// always succeeds, so TryDownloadDir's threshold sees a fixed number.
install::FreeSpaceQuery FreeBytes(uint64_t bytes) {
  return [bytes](const std::wstring&, uint64_t* free_bytes) {
    *free_bytes = bytes;
    return true;
  };
}

TEST(InstallTargetTest, DownloadFolderLengthLimit) {
  std::wstring base = MakeTempDir(L"len");
  for (size_t length : {200u, 201u}) {
    // The padding makes the whole path exactly |length| characters. For a 40-character base, 200 -
    // 40 - 1 = 159 letters follow the backslash. Only the 200-character path is accepted.
    std::wstring dir = base + L"\\" + std::wstring(length - base.size() - 1, L'd');
    ASSERT_EQ(dir.size(), length);
    std::wstring package;
    bool accepted = install::TryDownloadDir(dir, &package, FreeBytes(install::kMinimumFreeBytes));
    EXPECT_EQ(accepted, length == 200) << length;
    EXPECT_EQ(Exists(dir), length == 200) << "a refused folder is not made";
    if (accepted) EXPECT_EQ(package, dir + L"\\KestrovaInstaller.exe");
    // Removing a folder that was never made only fails, so the same cleanup serves both lengths.
    RemoveDirectoryW(dir.c_str());
  }
  RemoveDirectoryW(base.c_str());
}

// Free space exactly at kMinimumFreeBytes passes, one byte less is refused, and a query that
// reports failure is refused too.
TEST(InstallTargetTest, FreeSpaceThreshold) {
  std::wstring dir = MakeTempDir(L"space");
  std::wstring package;
  struct Case {
    install::FreeSpaceQuery query;
    bool accepted;
  } cases[] = {
      {FreeBytes(install::kMinimumFreeBytes), true},
      {FreeBytes(install::kMinimumFreeBytes - 1), false},
      {[](const std::wstring&, uint64_t*) { return false; }, false},
  };
  for (const Case& c : cases) EXPECT_EQ(install::TryDownloadDir(dir, &package, c.query), c.accepted);
  // The drive is what is asked about.
  std::wstring asked;
  install::TryDownloadDir(dir, &package, [&asked](const std::wstring& drive, uint64_t* bytes) {
    asked = drive;
    *bytes = install::kMinimumFreeBytes;
    return true;
  });
  // The query is given the part before the first backslash, e.g. "C:" for a folder
  // "C:\\...\\space".
  EXPECT_EQ(asked, dir.substr(0, dir.find(L'\\')));
  RemoveDirectoryW(dir.c_str());
}

// A file held open with no sharing takes the plain package name, so TryDownloadDir falls back to
// the name prefixed with "1". The probe file it writes there must be gone afterwards.
TEST(InstallTargetTest, LockedPackageNameTakesTheNextNumber) {
  std::wstring dir = MakeTempDir(L"locked");
  std::wstring first = dir + L"\\KestrovaInstaller.exe";
  // Share mode 0 makes every other open of this file fail until CloseHandle below.
  HANDLE lock = CreateFileW(first.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  std::wstring package;
  EXPECT_TRUE(install::TryDownloadDir(dir, &package, FreeBytes(install::kMinimumFreeBytes)));
  EXPECT_EQ(package, dir + L"\\1KestrovaInstaller.exe");
  EXPECT_FALSE(Exists(package)) << "the probe file is deleted again";
  CloseHandle(lock);
  // Existing files push the next free name on.
  WriteFileBytes(dir + L"\\1KestrovaInstaller.exe", "x");
  // With both the plain and the "1" names taken, the count moves on to "2".
  EXPECT_EQ(install::NextFreePackagePath(dir), dir + L"\\2KestrovaInstaller.exe");
  DeleteFileW(first.c_str());
  // Once the plain name is free again it is chosen first, although "1" still exists.
  EXPECT_EQ(install::NextFreePackagePath(dir), first);
  DeleteFileW((dir + L"\\1KestrovaInstaller.exe").c_str());
  RemoveDirectoryW(dir.c_str());
}

// A chosen root of a drive ends in a backslash, a chosen folder does not; both get the product
// folder with exactly one backslash.
TEST(InstallTargetTest, InstallFolderInsideTheChosenFolder) {
  EXPECT_EQ(install::InstallDirInFolder(L"D:\\"), L"D:\\Z7Kestrova");
  EXPECT_EQ(install::InstallDirInFolder(L"D:\\Apps"), L"D:\\Apps\\Z7Kestrova");
  EXPECT_EQ(install::InstallDirInFolder(L"\\\\server\\share\\"),
            L"\\\\server\\share\\Z7Kestrova");
}

// DownloadDirCandidates has at least five entries. The first is a fixed subfolder of the temporary
// folder and the last is the same subfolder at the root of a drive.
TEST(InstallTargetTest, FoldersAndCandidates) {
  std::wstring program_files = install::DefaultProgramFilesDir();
  EXPECT_TRUE(Exists(program_files)) << program_files.c_str();
  std::vector<std::wstring> candidates = install::DownloadDirCandidates();
  ASSERT_GE(candidates.size(), 5u);
  wchar_t temp[MAX_PATH];
  // GetTempPathW's result ends in a backslash, so the subfolder name is appended directly.
  GetTempPathW(MAX_PATH, temp);
  EXPECT_EQ(candidates[0], std::wstring(temp) + L"orvsoft");
  // substr(1) skips the drive letter, so the root of any drive matches.
  EXPECT_EQ(candidates.back().substr(1), L":\\orvsoft");
}

// A file with the define gets its line rewritten with two spaces before the quoted channel, then a
// blank line and "#endif", and the file is cut there. A file without the define, an empty file or
// a missing one is left as it was and reported as not written.
TEST(InstallTargetTest, ChannelFile) {
  std::wstring dir = MakeTempDir(L"channel");
  std::wstring path = dir + install::kChannelFileName;
  struct Case {
    const char* before;
    bool written;
    const char* after;
  } cases[] = {
      {"#ifndef X\r\n#define Z7KESTROVA_RECOVER_CHANNEL \"old\"\r\n\r\n#endif",
       true, "#ifndef X\r\n#define Z7KESTROVA_RECOVER_CHANNEL  \"web\"\r\n\r\n#endif"},
      // A doubled macro is cut after its first occurrence.
      {"#define Z7KESTROVA_RECOVER_CHANNEL\r\n#define Z7KESTROVA_RECOVER_CHANNEL \"a\"\r\n#endif",
       true, "#define Z7KESTROVA_RECOVER_CHANNEL  \"web\"\r\n\r\n#endif"},
      // A longer old text leaves nothing behind "#endif".
      {"#define Z7KESTROVA_RECOVER_CHANNEL \"a-very-long-channel-name-from-before\"\r\n\r\n#endif\r\n",
       true, "#define Z7KESTROVA_RECOVER_CHANNEL  \"web\"\r\n\r\n#endif"},
      {"#define OTHER \"x\"\r\n", false, "#define OTHER \"x\"\r\n"},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    WriteFileBytes(path, c.before);
    EXPECT_EQ(install::WriteChannelFile(dir, L"web"), c.written) << c.before;
    EXPECT_EQ(ReadFileBytes(path), c.after) << c.before;
  }
  DeleteFileW(path.c_str());
  EXPECT_FALSE(install::WriteChannelFile(dir, L"web")) << "no file, nothing written";
  EXPECT_FALSE(Exists(path));
  RemoveDirectoryW(dir.c_str());
}

// A copy of the test product is started in its own folder with a ".stay" file written beside it
// first, so that it is still running when counted. Names are matched exactly and with case.
TEST(InstallTargetTest, RunningProductIsFoundByItsExactNameAndEnded) {
  std::wstring dir = MakeTempDir(L"product");
  std::wstring product = dir + L"\\Kestrova.exe";
  std::wstring source(KESTROVA_TEST_PRODUCT, KESTROVA_TEST_PRODUCT + strlen(KESTROVA_TEST_PRODUCT));
  ASSERT_TRUE(CopyFileW(source.c_str(), product.c_str(), FALSE));
  WriteFileBytes(dir + L"\\Kestrova.stay", "60000");
  STARTUPINFOW startup = {sizeof(startup)};
  PROCESS_INFORMATION info = {};
  std::wstring command = L"\"" + product + L"\"";
  // CreateProcessW may write into its command-line buffer, hence &command[0] rather than c_str().
  ASSERT_TRUE(CreateProcessW(product.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                             dir.c_str(), &startup, &info));
  EXPECT_EQ(install::CountProcesses(L"Kestrova.exe", false), 1);
  EXPECT_EQ(install::CountProcesses(L"kestrova.exe", false), 0) << "case matters";
  EXPECT_EQ(install::CountProcesses(L"Kestrova.ex", false), 0);
  // Passing true also ends the process found; the wait below confirms it exits within 10 seconds.
  EXPECT_EQ(install::CountProcesses(L"Kestrova.exe", true), 1);
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0) << "force-closed";
  CloseHandle(info.hProcess);
  CloseHandle(info.hThread);
  EXPECT_EQ(install::CountProcesses(L"Kestrova.exe", false), 0);
  // The ".args.txt" file is where the test product records its arguments when started.
  for (const wchar_t* name : {L"\\Kestrova.exe", L"\\Kestrova.stay", L"\\Kestrova.args.txt"}) {
    DeleteFileW((dir + name).c_str());
  }
  RemoveDirectoryW(dir.c_str());
}

}  // namespace
