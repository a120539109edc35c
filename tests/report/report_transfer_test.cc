#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "base/framework_thread.h"
#include "base/string_util.h"
#include "base/thread_registry.h"
#include "net/http_client.h"
#include "report/event_report.h"
#include "report/system_info.h"
#include "report/thread_ids.h"
#include "tests/report/loopback_peers.h"
#include "tests/report/report_test_util.h"
#include "tests/support/standin_client.h"

namespace {

const wchar_t kTestId[] = L"0123456789ABCDEF0123456789ABCDEF";

// The HTTP worker as the application runs it: registered under kThreadHttp while its loop runs.
class HttpThread : public nbase::FrameworkThread {
 public:
  HttpThread() : nbase::FrameworkThread("http Thread") {}
  ~HttpThread() override { Stop(); }

 protected:
  void Init() override { nbase::ThreadRegistry::RegisterThread(kThreadHttp); }
  void Cleanup() override { nbase::ThreadRegistry::UnregisterThread(); }
};

// Waits until every task posted to the HTTP thread so far has run (they run in posting order).
// The time-out is the reaper: a transfer that hangs fails the test instead of blocking CI.
::testing::AssertionResult HttpThreadDrained() {
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!nbase::ThreadRegistry::PostTask(kThreadHttp, [done] { SetEvent(done); })) {
    CloseHandle(done);
    return ::testing::AssertionFailure() << "the HTTP thread is not registered";
  }
  DWORD wait = WaitForSingleObject(done, 90 * 1000);
  CloseHandle(done);  // a late SetEvent after the reaper fired is harmless: the task is queued
  if (wait != WAIT_OBJECT_0) return ::testing::AssertionFailure() << "reports still pending after 90 s";
  return ::testing::AssertionSuccess();
}

void SetSystemProxy(const std::wstring& server) {
  DWORD one = 1;
  WriteUserBinary(kInternetSettingsKey, L"ProxyEnable", REG_DWORD, &one, sizeof(one));
  WriteUserString(kInternetSettingsKey, L"ProxyServer", server);
}

void ClearSystemProxy() {
  DeleteUserValue(kInternetSettingsKey, L"ProxyEnable");
  DeleteUserValue(kInternetSettingsKey, L"ProxyServer");
}

std::string ReadFileText(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Each test is a fresh process start: no proxy decision yet, a known machine identifier, the
// common cookies stored, an HTTP thread running, and an empty stand-in server.
class ReportTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(server_.port(), 0) << "run through CTest: needs the stand-in server";
    const char* proxy_port = getenv("KESTROVA_TEST_PROXY_PORT");
    ASSERT_TRUE(proxy_port) << "run through CTest: needs tinyproxy";
    tinyproxy_ = "127.0.0.1:" + std::string(proxy_port);
    ASSERT_TRUE(server_.Reset());

    ClearSystemProxy();
    DeleteUserKey(kLegacyAppKey);
    WriteUserString(kAppInfoKey, kUniqueIdValue, kTestId);
    ResetSystemInfoCachesForTesting();
    ResetReportProxyStateForTesting();
    SetReportUrlForTesting(server_.WritelogUrl());
    InitReportCommon();
    StartHttpThread();
  }

  void TearDown() override {
    http_thread_.reset();
    ClearSystemProxy();
    DeleteUserKey(kAppInfoKey);
    ResetReportProxyStateForTesting();
    SetReportUrlForTesting("");
  }

  void StartHttpThread() {
    http_thread_ = std::make_unique<HttpThread>();
    ASSERT_TRUE(http_thread_->Start());
  }

  std::vector<WireRequest> ReportRequests() { return server_.Requests("/caller"); }

  StandinClient server_;
  std::string tinyproxy_;
  std::unique_ptr<HttpThread> http_thread_;
};

TEST_F(ReportTransferTest, WithoutProxyReportsGoDirectInPostingOrder) {
  ReportEvent(L"First", {{L"Install", L"1"}, {L"ClickSrc", L"btn_startinstall"}});
  ReportEvent(L"Second", {});
  ReportEvent(L"Third", {{L"means", L"\x5B89\x88C5"}});
  ASSERT_TRUE(HttpThreadDrained());

  EXPECT_EQ(GetReportProxyState(), kReportDirect);
  EXPECT_EQ(HttpClient::GetGlobalProxy(), "");
  std::vector<StoredReport> reports = server_.Reports();
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].event_id, "First");
  EXPECT_EQ(reports[1].event_id, "Second");
  EXPECT_EQ(reports[2].event_id, "Third");
  for (const StoredReport& report : reports) {
    EXPECT_TRUE(report.json_valid) << report.error;
    EXPECT_EQ(report.imei, nbase::WideToUtf8(kTestId));
    EXPECT_EQ(report.appver, "7.65535.300.12");
    EXPECT_EQ(report.app_name, "KestrovaInstaller");
    // The common cookies, in the table's order, from the test program's own resources.
    EXPECT_EQ(report.cookie,
              "appname=KestrovaInstaller;appver=7.65535.300.12;channel=kestrova-test;"
              "imei=0123456789ABCDEF0123456789ABCDEF;os=windows;system=WIN7_7601 X64 64bit;");
  }
  // The event text arrives byte for byte, in a body that is "log=" and unescaped Base64.
  EXPECT_EQ(reports[0].raw,
            "{\"eventId\":\"First\",\"imei\":\"0123456789ABCDEF0123456789ABCDEF\","
            "\"appver\":\"7.65535.300.12\",\"appName\":\"KestrovaInstaller\","
            "\"data\":{\"ClickSrc\":\"btn_startinstall\",\"Install\":\"1\"}}");
  EXPECT_EQ(reports[2].raw.substr(reports[2].raw.find("\"data\"")),
            "\"data\":{\"means\":\"\xE5\xAE\x89\xE8\xA3\x85\"}}");
  EXPECT_EQ(reports[0].body, BuildReportBody(nbase::Utf8ToWide(reports[0].raw)));
  for (const WireRequest& request : ReportRequests()) {
    EXPECT_EQ(request.target, "/caller?c=site&a=writelog");
    EXPECT_FALSE(request.CameThroughProxy());
  }
}

TEST_F(ReportTransferTest, WorkingSystemProxyIsInstalledForEveryLaterTransfer) {
  SetSystemProxy(nbase::Utf8ToWide("http=" + tinyproxy_ + ";https=127.0.0.1:9"));
  ReportEvent(L"First", {});
  ASSERT_TRUE(HttpThreadDrained());

  EXPECT_EQ(GetReportProxyState(), kReportProxyWorks);
  EXPECT_EQ(HttpClient::GetGlobalProxy(), tinyproxy_);
  // Turning the system proxy off now changes nothing: the decision is made once per process.
  ClearSystemProxy();
  ReportEvent(L"Second", {});
  ASSERT_TRUE(HttpThreadDrained());
  EXPECT_EQ(GetReportProxyState(), kReportProxyWorks);

  std::vector<StoredReport> reports = server_.Reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].event_id, "First");
  EXPECT_EQ(reports[1].event_id, "Second");
  std::vector<WireRequest> requests = ReportRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].CameThroughProxy());
  EXPECT_TRUE(requests[1].CameThroughProxy());
  // tinyproxy's own log agrees that it carried them.
  const char* proxy_log = getenv("KESTROVA_TEST_PROXY_LOG");
  ASSERT_TRUE(proxy_log);
  EXPECT_NE(ReadFileText(proxy_log).find("Established connection"), std::string::npos);

  // A later download on another thread (as the package download does) takes the same proxy.
  wchar_t temp_dir[MAX_PATH];
  GetTempPathW(MAX_PATH, temp_dir);
  std::wstring file = std::wstring(temp_dir) + L"report_proxy_download.json";
  HttpClient downloader("", 15, 2, 60);
  EXPECT_EQ(downloader.DownloadToFile(server_.Url("/proxy-check.txt"), file), 0);
  DeleteFileW(file.c_str());
  std::vector<WireRequest> downloads = server_.Requests("/proxy-check.txt");
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_TRUE(downloads[0].CameThroughProxy());
}

TEST_F(ReportTransferTest, BrokenProxyFallsBackToDirectOnceAndForGood) {
  RefusingPort closed;
  SetSystemProxy(L"127.0.0.1:" + std::to_wstring(closed.port()));
  ReportEvent(L"First", {});
  ASSERT_TRUE(HttpThreadDrained());

  EXPECT_EQ(GetReportProxyState(), kReportDirect);
  EXPECT_EQ(HttpClient::GetGlobalProxy(), "");
  ReportEvent(L"Second", {});
  ASSERT_TRUE(HttpThreadDrained());
  EXPECT_EQ(GetReportProxyState(), kReportDirect);

  std::vector<StoredReport> reports = server_.Reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].event_id, "First");
  EXPECT_EQ(reports[1].event_id, "Second");
  for (const WireRequest& request : ReportRequests()) EXPECT_FALSE(request.CameThroughProxy());
}

TEST_F(ReportTransferTest, ProxyThatHangsUpIsTriedOnceThenNeverAgain) {
  HangUpProxy proxy;
  SetSystemProxy(L"http=127.0.0.1:" + std::to_wstring(proxy.port()));
  ReportEvent(L"First", {});
  ASSERT_TRUE(HttpThreadDrained());
  // One Post through the proxy (two attempts), then the same report direct.
  EXPECT_EQ(proxy.connections(), 2);
  EXPECT_EQ(GetReportProxyState(), kReportDirect);
  EXPECT_EQ(HttpClient::GetGlobalProxy(), "");

  ReportEvent(L"Second", {});
  ASSERT_TRUE(HttpThreadDrained());
  EXPECT_EQ(proxy.connections(), 2);
  ASSERT_EQ(server_.Reports().size(), 2u);
}

TEST_F(ReportTransferTest, WhenBothRoutesFailTheProxyIsTriedAgainNextTime) {
  HangUpProxy proxy;
  RefusingPort no_service;
  SetSystemProxy(L"127.0.0.1:" + std::to_wstring(proxy.port()));
  SetReportUrlForTesting("http://127.0.0.1:" + std::to_string(no_service.port()) +
                         "/caller?c=site&a=writelog");
  ReportEvent(L"Lost", {});
  ASSERT_TRUE(HttpThreadDrained());
  EXPECT_EQ(GetReportProxyState(), kReportProxyFound);
  EXPECT_EQ(HttpClient::GetGlobalProxy(), "");  // downloads meanwhile go direct
  EXPECT_EQ(proxy.connections(), 2);

  // The service is back: the proxy still fails, the direct route now works and wins.
  SetReportUrlForTesting(server_.WritelogUrl());
  ReportEvent(L"Delivered", {});
  ASSERT_TRUE(HttpThreadDrained());
  EXPECT_EQ(proxy.connections(), 4);
  EXPECT_EQ(GetReportProxyState(), kReportDirect);
  std::vector<StoredReport> reports = server_.Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].event_id, "Delivered");
}

TEST_F(ReportTransferTest, ReportWithoutHttpThreadIsDropped) {
  http_thread_.reset();
  ReportEvent(L"Dropped", {});  // nobody to carry it: dropped, nothing blocks
  StartHttpThread();
  ReportEvent(L"Carried", {});
  ASSERT_TRUE(HttpThreadDrained());
  std::vector<StoredReport> reports = server_.Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].event_id, "Carried");
}

TEST_F(ReportTransferTest, AppStartEvent) {
  const struct {
    const char* what;
    bool system_proxy;
    int dpi, scale;
    const char* data;
  } cases[] = {
      {"no proxy", false, 96, 100, "{\"Dpi\":\"96\",\"FirstStart\":\"true\",\"Scale\":\"100\"}"},
      {"with a system proxy", true, 120, 125,
       "{\"Dpi\":\"120\",\"FirstStart\":\"true\",\"Scale\":\"125\","
       "\"proxy\":\"\xE6\x9C\x89\xE4\xBB\xA3\xE7\x90\x86\"}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(server_.Reset());
    if (c.system_proxy) SetSystemProxy(nbase::Utf8ToWide(tinyproxy_));
    ResetReportProxyStateForTesting();
    ReportAppStart(c.dpi, c.scale);
    ASSERT_TRUE(HttpThreadDrained());
    std::vector<StoredReport> reports = server_.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].event_id, "AppStart");
    const std::string& raw = reports[0].raw;
    EXPECT_EQ(raw.substr(raw.find("\"data\":") + 7), std::string(c.data) + "}");
    ClearSystemProxy();
  }
}

}  // namespace
