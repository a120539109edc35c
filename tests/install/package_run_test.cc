#include "install/package_run.h"

#include <windows.h>

#include <string>

#include "gtest/gtest.h"
#include "install/process_start.h"
#include "tests/install/test_package_files.h"

namespace {

using install_test::Exists;
using install_test::FreshDir;
using install_test::ReadText;
using install_test::RemoveTree;
using install_test::WritePackage;

std::string Narrow(const std::wstring& ascii) { return std::string(ascii.begin(), ascii.end()); }

// The package's run log: one line per run, the command line it was given.
int Runs(const std::wstring& package) {
  std::string log = ReadText(package + L".runs");
  int lines = 0;
  for (char c : log) lines += c == '\n';
  return lines;
}

// Opens the package the way the download hands it over: readable, shared for reading only.
HANDLE LockForReading(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// With spaces in the download and the install folder, an unquoted start without a program name
// would run "<root>\dl.exe" with the package's arguments. The package path is given as the
// program name, so the package runs, gets its folder unquoted after "/D=", and the decoy stays
// untouched.
TEST(PackageRunTest, SpacesInBothFoldersRunThePackageNotADecoy) {
  const std::wstring root = FreshDir(L"spaces");
  const std::wstring download_dir = root + L"\\dl dir";
  const std::wstring install_dir = root + L"\\inst dir\\Z7 Kestrova";
  const std::wstring package = download_dir + L"\\KestrovaInstaller.exe";
  const std::wstring decoy = root + L"\\dl.exe";
  ASSERT_TRUE(CreateDirectoryW(download_dir.c_str(), nullptr));
  ASSERT_TRUE(WritePackage(package, "exit_code=0\n"));
  ASSERT_TRUE(CopyFileW(install_test::TestProductPath().c_str(), decoy.c_str(), FALSE));
  const std::wstring command_line = install::PackageCommandLine(package, install_dir);
  EXPECT_EQ(command_line, package + L" /S /D=" + install_dir);

  // The control: this is where the unsafe start lands.
  EXPECT_EQ(install::RunProcess(L"", command_line), 0);
  ASSERT_TRUE(Exists(root + L"\\dl.args.txt")) << "the decoy is where an unquoted start looks";
  EXPECT_EQ(Runs(package), 0);
  DeleteFileW((root + L"\\dl.args.txt").c_str());

  HANDLE lock = LockForReading(package);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  EXPECT_EQ(install::RunPackage(package, install_dir, &lock), 0);
  EXPECT_EQ(lock, INVALID_HANDLE_VALUE) << "closed after the last run";
  EXPECT_FALSE(Exists(root + L"\\dl.args.txt")) << "the decoy was started";
  EXPECT_EQ(ReadText(package + L".runs"), Narrow(command_line) + "\r\n")
      << "one run, given exactly the command line";
  EXPECT_TRUE(Exists(install_dir + L"\\Kestrova.exe")) << "installed into the folder with spaces";
  EXPECT_FALSE(Exists(package)) << "deleted after the successful run";
  RemoveTree(root);
}

// Failed runs are repeated while the file is there, three runs at most; the file goes only
// after a run that succeeded, and the read lock is given up only after the last run either way.
TEST(PackageRunTest, RunsUpToThreeTimesAndDeletesOnlyAfterSuccess) {
  struct Case {
    const char* behaviour;
    int32_t result;
    bool deleted;
  } cases[] = {
      {"fail_runs=2\nfail_code=5\n", 0, true},
      {"fail_runs=3\nfail_code=1392\n", 1392, false},
      {"exit_code=3221225483\n", static_cast<int32_t>(0xC000000B), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    const std::wstring dir = FreshDir(L"runs");
    const std::wstring package = dir + L"\\KestrovaInstaller.exe";
    ASSERT_TRUE(WritePackage(package, c.behaviour));
    HANDLE lock = LockForReading(package);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_EQ(install::RunPackage(package, dir + L"\\product", &lock), c.result);
    EXPECT_EQ(Runs(package), 3);
    EXPECT_EQ(lock, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Exists(package), !c.deleted);
    if (!c.deleted) {
      HANDLE writer = CreateFileW(package.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
      EXPECT_NE(writer, INVALID_HANDLE_VALUE) << "the lock is released";
      CloseHandle(writer);
    }
    RemoveTree(dir);
  }
}

// A package that moved its own file away is not run again; one that cannot start gives the
// start error, and is retried only while its file exists.
TEST(PackageRunTest, VanishedOrBrokenPackages) {
  const std::wstring dir = FreshDir(L"broken");
  const std::wstring package = dir + L"\\KestrovaInstaller.exe";
  ASSERT_TRUE(WritePackage(package, "move_self=1\nfail_runs=3\nfail_code=2\n"));
  EXPECT_EQ(install::RunPackage(package, dir + L"\\product", nullptr), 2);
  EXPECT_FALSE(Exists(package));
  EXPECT_TRUE(Exists(package + L".moved"));
  EXPECT_EQ(Runs(package), 1);

  EXPECT_EQ(install::RunPackage(package, dir + L"\\product", nullptr), ERROR_FILE_NOT_FOUND);

  // What a download turns into when the server sent an error page instead of the package.
  ASSERT_TRUE(install_test::WriteBytes(package, "<html>not here</html>"));
  EXPECT_EQ(install::RunPackage(package, dir + L"\\product", nullptr), ERROR_BAD_EXE_FORMAT);
  EXPECT_TRUE(Exists(package)) << "a failed package stays";
  RemoveTree(dir);
}

// A detached start takes a command line of any length whole: a fixed buffer would cut it, and
// the cut text would be a different command.
TEST(StartDetachedTest, LongCommandLinesArriveWhole) {
  const std::wstring dir = FreshDir(L"detached");
  const std::wstring program = dir + L"\\Kestrova.exe";
  ASSERT_TRUE(CopyFileW(install_test::TestProductPath().c_str(), program.c_str(), FALSE));
  const std::wstring argument = L"--install " + std::wstring(2000, L'k');
  int reports = 0;
  EXPECT_EQ(install::StartDetached(program, argument,
                                   [&reports](const std::wstring&, const net::ReportData&) {
                                     ++reports;
                                   }),
            0);
  const std::wstring args = dir + L"\\Kestrova.args.txt";
  for (int i = 0; i < 100 && ReadText(args).empty(); ++i) Sleep(50);
  EXPECT_EQ(ReadText(args), Narrow(argument) + "\r\n");
  EXPECT_EQ(reports, 0);
  RemoveTree(dir);
}

}  // namespace
