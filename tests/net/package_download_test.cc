#include "net/package_download.h"

#include <windows.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tests/support/standin_client.h"
#include "tests/ui/core/test_files.h"

namespace {

struct Report {
  std::wstring event;
  net::ReportData data;
};

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

class PackageDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(standin_.port(), 0);
    ASSERT_TRUE(standin_.Reset());
    dir_ = ui::test::MakeTempDir(L"package");
    dir_.pop_back();  // the trailing backslash
    job_.service_url =
        standin_.Url("/caller?c=site&a=downloadPackage&instver=1818&bits=x86&channel=web&encver=1");
    job_.fallback_urls[0] = Wide(standin_.Url("/app3/Kestrova/ZtKestrova_xp.exe"));
    job_.fallback_urls[1] = Wide(standin_.Url("/app/ZtKestrova.exe"));
    job_.package_path = dir_ + L"\\KestrovaInstaller.exe";
    job_.next_free_path = [this] { return dir_ + L"\\1KestrovaInstaller.exe"; };
    job_.report = [this](const std::wstring& event, const net::ReportData& data) {
      reports_.push_back({event, data});
    };
    job_.attempt_pause_ms = 50;
  }
  void TearDown() override {
    if (job_.package_lock != INVALID_HANDLE_VALUE) CloseHandle(job_.package_lock);
    DeleteFileW(job_.package_path.c_str());
    RemoveDirectoryW(dir_.c_str());
  }
  std::vector<Report> Events(const wchar_t* event) const {
    std::vector<Report> found;
    for (const Report& report : reports_) {
      if (report.event == event) found.push_back(report);
    }
    return found;
  }

  // A new run that starts at the CDNs (the service answers 302) with |package| served there.
  void StartOverFromTheCdns(const std::string& package) {
    ASSERT_TRUE(standin_.Reset());
    ASSERT_TRUE(standin_.SetPackage(package));
    ASSERT_TRUE(standin_.AddFaults("{\"path\": \"/caller?c=site&a=downloadPackage\", "
                                   "\"mode\": \"respond\", \"status\": 302, \"count\": 20}"));
    reports_.clear();
    if (job_.package_lock != INVALID_HANDLE_VALUE) CloseHandle(job_.package_lock);
    job_.package_lock = INVALID_HANDLE_VALUE;
  }

  StandinClient standin_;
  std::wstring dir_;
  net::PackageDownload job_;
  std::vector<Report> reports_;
};

TEST_F(PackageDownloadTest, ServiceUrlGivesThePackageAtTheFirstAttempt) {
  ASSERT_TRUE(standin_.SetPackage(KESTROVA_TEST_PACKAGE_LINUX));
  EXPECT_EQ(net::DownloadPackage(&job_), 0);
  EXPECT_EQ(job_.attempt.load(), 0);
  std::vector<Report> cost = Events(L"DownloadTimeCost");
  ASSERT_EQ(cost.size(), 1u);
  EXPECT_EQ(cost[0].data[L"ret"], L"0");
  EXPECT_EQ(cost[0].data[L"retryTime"], L"0");
  EXPECT_GE(std::stoll(cost[0].data[L"fileSize"]), net::kMinPackageBytes);
  EXPECT_TRUE(Events(L"Download").empty());
  // Held open: nobody can change or replace the checked file before it runs.
  HANDLE writer = CreateFileW(job_.package_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
}

TEST_F(PackageDownloadTest, FailingServiceFallsBackToTheCdnAtAttemptTwo) {
  ASSERT_TRUE(standin_.SetPackage(KESTROVA_TEST_PACKAGE_LINUX));
  ASSERT_TRUE(standin_.AddFaults("{\"path\": \"/caller?c=site&a=downloadPackage\", "
                                 "\"mode\": \"respond\", \"status\": 500, \"count\": 20}"));
  EXPECT_EQ(net::DownloadPackage(&job_), 0);
  EXPECT_EQ(Events(L"AuthPath").size(), 1u);
  EXPECT_TRUE(Events(L"Download").empty()) << "skipped attempts report nothing";
  std::vector<Report> cost = Events(L"DownloadTimeCost");
  ASSERT_EQ(cost.size(), 1u);
  EXPECT_EQ(cost[0].data[L"retryTime"], L"2");
}

// An error page of 2 MiB that starts like a program: the moniker saves it (as it does every
// 404), the size check refuses it, and the second route refuses it for its status.
TEST_F(PackageDownloadTest, ErrorPagesAreNeverHandedOver) {
  std::string page = "MZ" + std::string(2 * 1024 * 1024, 'x');
  std::string fault = "{\"mode\": \"respond\", \"status\": 404, \"count\": 100, \"body\": \"" +
                      page + "\"}";
  for (const char* path : {"/app3/Kestrova/ZtKestrova_xp.exe", "/app/ZtKestrova.exe"}) {
    ASSERT_TRUE(standin_.AddFaults("{\"path\": \"" + std::string(path) + "\", " +
                                   fault.substr(1)));
  }
  ASSERT_TRUE(standin_.AddFaults("{\"path\": \"/caller?c=site&a=downloadPackage\", "
                                 "\"mode\": \"respond\", \"status\": 302, \"count\": 20}"));
  EXPECT_EQ(net::DownloadPackage(&job_), 404);
  EXPECT_EQ(GetFileAttributesW(job_.package_path.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(job_.package_lock, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(Events(L"AuthPath").empty()) << "a 302 answer is no refusal";
  int second_route_failures = 0;
  for (const Report& report : Events(L"Download")) {
    second_route_failures += report.data.count(L"means") && report.data.at(L"means") == L"补刀失败";
  }
  EXPECT_EQ(second_route_failures, 4);
}

TEST(CheckPackageFileTest, SizeStartAndAnnouncedLength) {
  std::wstring path = ui::test::MakeTempDir(L"check") + L"package.exe";
  struct Case {
    int64_t size;
    const char* start;
    int64_t announced;
    bool valid;
  } cases[] = {
      {net::kMinPackageBytes, "MZ", net::kMinPackageBytes, true},
      {net::kMinPackageBytes - 1, "MZ", net::kMinPackageBytes - 1, false},
      {net::kMinPackageBytes, "ZM", 0, false},
      {net::kMinPackageBytes, "MZ", 0, true},                        // no total announced
      {net::kMinPackageBytes, "MZ", net::kMinPackageBytes + 1, false},  // cut short
  };
  for (const Case& c : cases) {
    std::string bytes(static_cast<size_t>(c.size), 'x');
    bytes.replace(0, 2, c.start);
    ASSERT_TRUE(ui::test::WriteFileBytes(path, bytes));
    HANDLE lock = INVALID_HANDLE_VALUE;
    EXPECT_EQ(net::CheckPackageFile(path, net::kMinPackageBytes, c.announced, &lock), c.valid)
        << c.size << " " << c.start << " " << c.announced;
    EXPECT_EQ(lock != INVALID_HANDLE_VALUE, c.valid);
    if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
  }
  DeleteFileW(path.c_str());
}

// A download folder whose name the ANSI code page cannot hold (Chinese, Greek and Cyrillic
// together fit no single one): both routes write there and the check reads the file back by its
// UTF-16 name, so the package is handed over either way.
TEST_F(PackageDownloadTest, FolderOutsideTheAnsiCodePage) {
  const std::wstring folder = dir_ + L"\\\x4E0B\x8F7D \x03A9 \x0451";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  job_.package_path = folder + L"\\KestrovaInstaller.exe";
  const std::string package = ui::test::ReadFileBytes(Wide(KESTROVA_TEST_PACKAGE_WINDOWS));
  for (bool moniker_fails : {false, true}) {
    SCOPED_TRACE(moniker_fails ? "second route" : "moniker");
    StartOverFromTheCdns(KESTROVA_TEST_PACKAGE_LINUX);
    if (moniker_fails) {
      ASSERT_TRUE(standin_.AddFaults("{\"path\": \"/app3/Kestrova/ZtKestrova_xp.exe\", "
                                     "\"mode\": \"close\", \"count\": 1}"));
    }
    ASSERT_EQ(net::DownloadPackage(&job_), 0);
    EXPECT_EQ(job_.package_path, folder + L"\\KestrovaInstaller.exe");
    EXPECT_EQ(ui::test::ReadFileBytes(job_.package_path), package);
    EXPECT_EQ(Events(L"Download").size(), moniker_fails ? 2u : 0u);
  }
  CloseHandle(job_.package_lock);
  job_.package_lock = INVALID_HANDLE_VALUE;
  DeleteFileW(job_.package_path.c_str());
  RemoveDirectoryW(folder.c_str());
}

// Faults on the CDN paths (the service answers 302, so the download starts at attempt 2): in
// every row either the real package is handed over or nothing is, and the reports say which.
TEST_F(PackageDownloadTest, FaultTableOverBothRoutes) {
  ASSERT_TRUE(standin_.SetPackage(KESTROVA_TEST_PACKAGE_LINUX));
  const std::string package = ui::test::ReadFileBytes(Wide(KESTROVA_TEST_PACKAGE_WINDOWS));
  ASSERT_GE(package.size(), static_cast<size_t>(net::kMinPackageBytes));
  const std::string kCdn1 = "/app3/Kestrova/ZtKestrova_xp.exe";
  const std::string kCdn2 = "/app/ZtKestrova.exe";
  struct Row {
    const char* what;
    std::string fault;  // applied to both CDN paths (or the first only), count times each
    int count;
    bool delivered;
    const char* retry_time;
    bool first_cdn_only = false;
  } rows[] = {
      {"truncated body", R"("mode": "truncate", "from_route": true, "send_bytes": 1048576)", 50,
       false, "6"},
      {"connection reset", R"("mode": "close")", 50, false, "6"},
      {"500 with a page", R"("mode": "respond", "status": 500, "body": "<html>busy</html>")", 50,
       false, "6"},
      // One stall: the moniker gives up after 15 s at attempt 2, the stalled attempt uses up
      // attempt 3, and the second route fetches the same URL.
      {"stall", R"("mode": "stall", "seconds": 40, "after_bytes": -1)", 1, true, "3"},
      {"slow link", R"("mode": "slow", "rate": 4194304)", 1, true, "2"},
      // Only the first CDN loops. The moniker follows redirects without limit and reports no
      // progress meanwhile, so the stall guard ends it after 15 s (attempts 2 and 3); the second
      // route stops at its redirect limit, and the second CDN delivers at attempt 4.
      {"redirect loop", R"("mode": "redirect_loop")", 100000, true, "4", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    StartOverFromTheCdns(KESTROVA_TEST_PACKAGE_LINUX);
    for (const std::string& path : {kCdn1, kCdn2}) {
      if (row.first_cdn_only && path == kCdn2) continue;
      ASSERT_TRUE(standin_.AddFaults("{\"path\": \"" + path + "\", \"count\": " +
                                     std::to_string(row.count) + ", " + row.fault + "}"));
    }
    int32_t result = net::DownloadPackage(&job_);
    EXPECT_EQ(result == 0, row.delivered);
    if (row.delivered) {
      EXPECT_EQ(ui::test::ReadFileBytes(job_.package_path), package) << "exactly the package";
    } else {
      EXPECT_EQ(GetFileAttributesW(job_.package_path.c_str()), INVALID_FILE_ATTRIBUTES);
      EXPECT_FALSE(Events(L"Download").empty());
    }
    std::vector<Report> cost = Events(L"DownloadTimeCost");
    ASSERT_EQ(cost.size(), 1u);
    EXPECT_EQ(cost[0].data[L"retryTime"], Wide(row.retry_time));
    if (std::string(row.what) == "stall" || std::string(row.what) == "redirect loop") {
      // The abandoned attempt counts double and reports the abandon code.
      std::vector<Report> attempts = Events(L"Download");
      ASSERT_FALSE(attempts.empty());
      EXPECT_EQ(attempts[0].data[L"times"], L"3");
      EXPECT_EQ(attempts[0].data[L"retCode"], L"xffffffff");
    }
  }
}

// A file the moniker route refuses (under 3 MiB) still counts through the second route from
// 1 MiB on, when it is a whole "200" answer that starts like a program.
TEST_F(PackageDownloadTest, SecondRouteTakesOneMebibyteAndNotOneByteLess) {
  const std::string linux_path = "/tmp/second_route_" + std::to_string(GetCurrentProcessId());
  const std::wstring windows_path = L"Z:" + Wide(linux_path);
  for (int64_t size : {net::kMinSecondRouteBytes, net::kMinSecondRouteBytes - 1}) {
    SCOPED_TRACE(size);
    std::string bytes(static_cast<size_t>(size), 'x');
    bytes.replace(0, 2, "MZ");
    ASSERT_TRUE(ui::test::WriteFileBytes(windows_path, bytes));
    StartOverFromTheCdns(linux_path);
    int32_t result = net::DownloadPackage(&job_);
    std::vector<Report> attempts = Events(L"Download");
    ASSERT_GE(attempts.size(), 2u);
    EXPECT_EQ(attempts[0].data[L"valid"], L"Failed") << "the moniker route wants 3 MiB";
    if (size == net::kMinSecondRouteBytes) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(attempts[1].data[L"means"], L"补刀成功");
    } else {
      EXPECT_EQ(result, 404);
      EXPECT_EQ(attempts[1].data[L"means"], L"补刀失败");
    }
  }
  DeleteFileW(windows_path.c_str());
}

}  // namespace
