#include "report/event_report.h"

#include <winsock2.h>  // before windows.h, as libcurl's header needs
#include <windows.h>

#include <atomic>

#include <curl/curl.h>

#include "base/base64.h"
#include "base/lock.h"
#include "base/string_printf.h"
#include "base/string_util.h"
#include "base/thread_registry.h"
#include "build_config.h"
#include "net/http_client.h"
#include "report/system_info.h"
#include "report/system_proxy.h"
#include "report/thread_ids.h"

namespace {

const char kDefaultReportUrl[] = "http://" KESTROVA_LOG_HOST "/caller?c=site&a=writelog";
const wchar_t kAppName[] = L"KestrovaInstaller";

// The proxy state moves 3 -> 2/0 on a reporting thread and 2 -> 1/0 on the HTTP thread; the
// lock makes the first step (read the settings once, store the text) happen only once even when
// two threads report at the same time, and hands the text to the HTTP thread.
std::atomic<int> g_proxy_state{kReportUnchecked};
nbase::Lock g_report_lock;
std::string g_report_proxy;  // guarded by g_report_lock
std::string g_report_url;    // guarded by g_report_lock; empty: the built-in URL
// Reports posted to the HTTP thread and not yet sent (or dropped).
std::atomic<int> g_pending_reports{0};

std::string ReportProxyText() {
  nbase::AutoLock hold(g_report_lock);
  return g_report_proxy;
}

// Looks at the system proxy once, on the first report.
void CheckSystemProxyOnce() {
  nbase::AutoLock hold(g_report_lock);
  if (g_proxy_state.load() != kReportUnchecked) return;
  ReadSystemProxy(&g_report_proxy);
  g_proxy_state = g_report_proxy.empty() ? kReportDirect : kReportProxyFound;
}

// Runs on the HTTP thread. A newly found proxy is tried first; when it fails the report goes
// direct, and if that works the proxy is given up for good. When both fail the proxy stays
// untested and the next report tries it again. Answers and result codes are not used.
void TransferReport(const std::string& body) {
  HttpClient client("", 15, 2, 60);
  std::string response;
  const std::string url = GetReportUrl();
  if (g_proxy_state.load() != kReportProxyFound) {
    client.Post(&response, body, url);
    return;
  }
  HttpClient::SetGlobalProxy(ReportProxyText());
  if (client.Post(&response, body, url) == 0) {
    g_proxy_state = kReportProxyWorks;
    return;
  }
  HttpClient::SetGlobalProxy("");
  if (client.Post(&response, body, url) == 0) g_proxy_state = kReportDirect;
}

std::string SystemBits() {
  SYSTEM_INFO info = {};
  GetNativeSystemInfo(&info);
  bool is_64 = info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_IA64 ||
               info.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
  return is_64 ? "64bit" : "32bit";
}

}  // namespace

void InitReportCommon() {
  curl_global_init(CURL_GLOBAL_ALL);
  std::wstring channel;
  if (!GetChannel(&channel)) channel = L"default";
  HttpClient::SetGlobalCookie("appver", nbase::WideToUtf8(GetFileVersionText()));
  HttpClient::SetGlobalCookie("os", "windows");
  HttpClient::SetGlobalCookie("imei", nbase::WideToUtf8(GetUniqueId()));
  HttpClient::SetGlobalCookie("appname", nbase::WideToUtf8(kAppName));
  HttpClient::SetGlobalCookie("system", nbase::WideToUtf8(GetOsName()) + " " + SystemBits());
  HttpClient::SetGlobalCookie("channel", nbase::WideToUtf8(channel));
}

void ReportEvent(const std::wstring& event_id, const EventData& data) {
  SendReport(BuildEventText(event_id, data));
}

void SendReport(const std::wstring& json_text) {
  std::string body = BuildReportBody(json_text);
  CheckSystemProxyOnce();
  // The task owns the body; if the HTTP thread is gone the task and the body are dropped.
  ++g_pending_reports;
  if (!nbase::ThreadRegistry::PostTask(kThreadHttp, [body = std::move(body)]() {
        TransferReport(body);
        --g_pending_reports;
      })) {
    --g_pending_reports;
  }
}

bool WaitForPendingReports(unsigned long timeout_ms) {
  const DWORD start = ::GetTickCount();
  while (g_pending_reports.load() > 0) {
    if (::GetTickCount() - start >= timeout_ms) return false;
    ::Sleep(10);
  }
  return true;
}

std::wstring ReportSafeText(const std::wstring& text) {
  std::wstring safe;
  safe.reserve(text.size());
  for (wchar_t c : text) {
    if (c == L'\\') {
      safe += L'/';
    } else if (c == L'"') {
      safe += L'\x201D';
    } else if (c >= 0x20 && c != 0x7F) {
      safe += c;
    }
  }
  return safe;
}

void ReportAppStart(int dpi, int scale_percent) {
  EventData data;
  data[L"FirstStart"] = L"true";
  data[L"Dpi"] = nbase::StringPrintf(L"%d", dpi);
  data[L"Scale"] = nbase::StringPrintf(L"%d", scale_percent);
  std::string proxy;
  ReadSystemProxy(&proxy);
  if (!proxy.empty()) data[L"proxy"] = L"\x6709\x4EE3\x7406";  // "有代理": a proxy is set
  ReportEvent(L"AppStart", data);
}

std::wstring BuildDataObject(const EventData& data) {
  std::wstring text = L"{";
  for (const auto& entry : data) {
    if (text.size() > 1) text += L",";
    text += L"\"" + entry.first + L"\":\"" + entry.second + L"\"";
  }
  return text + L"}";
}

// The data object is never empty text (an empty map gives "{}"), so "data" is always present.
std::wstring BuildEventText(const std::wstring& event_id, const EventData& data) {
  std::wstring text = L"{\"eventId\":\"" + event_id + L"\"";
  text += L",\"imei\":\"" + GetUniqueId() + L"\"";
  text += L",\"appver\":\"" + GetFileVersionText() + L"\"";
  text += L",\"appName\":\"" + std::wstring(kAppName) + L"\"";
  text += L",\"data\":" + BuildDataObject(data);
  return text + L"}";
}

std::string BuildReportBody(const std::wstring& json_text) {
  return "log=" + nbase::Base64Encode(nbase::WideToUtf8(json_text));
}

std::string GetReportUrl() {
  nbase::AutoLock hold(g_report_lock);
  return g_report_url.empty() ? kDefaultReportUrl : g_report_url;
}

ReportProxyState GetReportProxyState() {
  return static_cast<ReportProxyState>(g_proxy_state.load());
}

void SetReportUrlForTesting(const std::string& url) {
  nbase::AutoLock hold(g_report_lock);
  g_report_url = url;
}

void ResetReportProxyStateForTesting() {
  nbase::AutoLock hold(g_report_lock);
  g_proxy_state = kReportUnchecked;
  g_report_proxy.clear();
  HttpClient::SetGlobalProxy("");
}
