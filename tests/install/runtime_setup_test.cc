#include "install/runtime_setup.h"

#include <windows.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/install/test_package_files.h"
#include "tests/support/standin_client.h"

namespace {

using install_test::Exists;
using install_test::FreshDir;
using install_test::ReadText;

// The runtime's "Installed" value in the 32-bit view: absent (-1), or the given number.
void SetInstalled(const wchar_t* key_path, int value) {
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, key_path);  // (the 32-bit program's own view)
  if (value < 0) return;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key_path, 0, nullptr, 0,
                            KEY_WRITE | KEY_WOW64_32KEY, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  DWORD data = static_cast<DWORD>(value);
  RegSetValueExW(key, L"Installed", 0, REG_DWORD, reinterpret_cast<BYTE*>(&data), sizeof(data));
  RegCloseKey(key);
}

struct Sent {
  std::wstring event_id;
  net::ReportData data;
};

class RuntimeSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(standin_.port(), 0) << "runs next to a stand-in server";
    standin_.Reset();
    dir_ = FreshDir(L"runtime");
  }
  void TearDown() override {
    SetInstalled(install::kRuntimeX86Key, -1);
    SetInstalled(install::kRuntimeX64Key, -1);
    install_test::RemoveTree(dir_);
  }

  install::RuntimeSetup Setup(bool native_64bit, const std::string& base) {
    install::RuntimeSetup setup;
    setup.url_base = std::wstring(base.begin(), base.end());
    setup.download_dir = dir_;
    setup.native_64bit = native_64bit;
    setup.download = install::DownloadRuntimeInstaller;
    setup.report = [this](const std::wstring& event_id, const net::ReportData& data) {
      sent_.push_back({event_id, data});
    };
    return setup;
  }

  StandinClient standin_;
  std::wstring dir_;
  std::vector<Sent> sent_;
};

// The test product stands in for both runtime installers: started, it records its arguments
// in "vc_redist.<arch>.args.txt" beside itself.
TEST_F(RuntimeSetupTest, PresentRuntimesAreKeptAndMissingOnesInstalled) {
  ASSERT_TRUE(standin_.SetRuntime(KESTROVA_TEST_PRODUCT_LINUX));
  struct Case {
    bool native_64bit;
    int x86, x64;  // "Installed": -1 absent
    const wchar_t* x86_outcome;
    const wchar_t* x64_outcome;
    bool reported;
  } cases[] = {
      {false, 1, -1, L"existed", L"32bits", false},
      {true, 1, 1, L"existed", L"existed", false},
      {true, 1, -1, L"existed", L"install ok", true},
      {false, 0, 1, L"install ok", L"32bits", true},
      {true, -1, 0, L"install ok", L"install ok", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "64-bit " << c.native_64bit << ", x86 " << c.x86
                                      << ", x64 " << c.x64);
    SetInstalled(install::kRuntimeX86Key, c.x86);
    SetInstalled(install::kRuntimeX64Key, c.x64);
    standin_.Reset();
    sent_.clear();
    net::ReportData pairs = install::InstallRuntime(Setup(c.native_64bit, standin_.Url("")));
    EXPECT_EQ(pairs[L"x86"], c.x86_outcome);
    EXPECT_EQ(pairs[L"x64"], c.x64_outcome);
    ASSERT_EQ(sent_.size(), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_EQ(sent_[0].event_id, L"vc_redist");
      EXPECT_EQ(sent_[0].data, pairs);
    }
    for (const char* arch : {"x86", "x64"}) {
      const bool installed = (arch[1] == '8' ? c.x86_outcome : c.x64_outcome) ==
                             std::wstring(L"install ok");
      std::string path = std::string("/app3/Kestrova/vc_redist.") + arch + ".exe";
      EXPECT_EQ(standin_.Requests(path).size(), installed ? 1u : 0u) << arch;
      std::wstring args = dir_ + L"\\vc_redist." + std::wstring(arch, arch + 3) + L".args.txt";
      // The installer is not waited for: give it a moment to record its arguments.
      for (int i = 0; installed && i < 100 && !Exists(args); ++i) Sleep(50);
      EXPECT_EQ(ReadText(args), installed ? "/install /quiet /norestart\r\n" : "") << arch;
      DeleteFileW(args.c_str());
    }
  }
}

// Downloads that fail three times give "down fail"; a downloaded file that cannot be started (an
// error page saved by the moniker, which calls that a success) gives "install fail" and the
// "runExe" report of the failed start.
TEST_F(RuntimeSetupTest, FailedDownloadsAndStarts) {
  SetInstalled(install::kRuntimeX86Key, -1);
  SetInstalled(install::kRuntimeX64Key, 1);
  // Nothing listens on port 1 of the loopback address: every attempt fails at once.
  net::ReportData pairs = install::InstallRuntime(Setup(true, "http://127.0.0.1:1"));
  EXPECT_EQ(pairs, (net::ReportData{{L"x86", L"down fail"}, {L"x64", L"existed"}}));
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].event_id, L"vc_redist");

  sent_.clear();
  // Written where the test runs and the server reads it from.
  ASSERT_TRUE(install_test::WriteBytes(L"" KESTROVA_SCRATCH_WINDOWS L"/not_a_program.exe",
                                       "<html>not here</html>"));
  ASSERT_TRUE(standin_.SetRuntime(KESTROVA_SCRATCH_LINUX "/not_a_program.exe"));
  pairs = install::InstallRuntime(Setup(true, standin_.Url("")));
  EXPECT_EQ(pairs[L"x86"], L"install fail");
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[0].event_id, L"runExe");
  EXPECT_EQ(sent_[0].data.at(L"errcode"), L"193");
  const std::wstring file = dir_ + L"\\vc_redist.x86.exe";
  std::wstring expected_cmd = L"\x201D" + file + L"\x201D /install /quiet /norestart";
  for (wchar_t& c : expected_cmd) c = c == L'\\' ? L'/' : c;
  EXPECT_EQ(sent_[0].data.at(L"cmd"), expected_cmd);
  EXPECT_EQ(sent_[1].event_id, L"vc_redist");
  EXPECT_EQ(standin_.Requests("/app3/Kestrova/vc_redist.x86.exe").size(), 1u);
}

}  // namespace
