#pragma once

#include <map>
#include <string>

// Event reports to the logging service. Every report is one JSON event, sent as the form body
// "log=" + Base64(UTF-8 text) on the HTTP thread (kThreadHttp). Reports are fire-and-forget:
// nobody waits for them and a failed one is not repeated.

// An event's data: keys in code-unit order, so "Dpi" comes before "FirstStart" and any
// upper-case key before any lower-case one.
using EventData = std::map<std::wstring, std::wstring>;

// Once at start-up, on the UI thread, after the worker threads have started and before any
// report or download: initialises libcurl and stores the cookies every request carries
// (appver, os, imei, appname, system, channel).
void InitReportCommon();

// Builds the event text and sends it. Callable from any thread.
void ReportEvent(const std::wstring& event_id, const EventData& data);

// Encodes |json_text| and posts its transfer to the HTTP thread; dropped when that thread is
// not running. Callable from any thread.
void SendReport(const std::wstring& json_text);

// Waits until every report sent so far has been transferred (or dropped), at most |timeout_ms|;
// false on time-out. For the end of the process, which would otherwise cut them off.
bool WaitForPendingReports(unsigned long timeout_ms);

// A text made fit for a report value (events are built without escaping): each backslash becomes
// "/", the ASCII quotation mark the right double quotation mark (U+201D), and other control
// characters, line breaks among them, are dropped.
std::wstring ReportSafeText(const std::wstring& text);

// The "AppStart" event, once at start-up: FirstStart, the system DPI, the scale in percent
// (100 when DPI adaptation is off) and, when the system has a proxy, "proxy".
void ReportAppStart(int dpi, int scale_percent);

// {"key":"value",...} in key order; keys and values are written verbatim (nothing escaped).
std::wstring BuildDataObject(const EventData& data);

// The whole event: eventId, imei, appver, appName and the data object.
std::wstring BuildEventText(const std::wstring& event_id, const EventData& data);

// "log=" followed by the standard Base64 of the UTF-8 text (not URL-encoded).
std::string BuildReportBody(const std::wstring& json_text);

// Where reports go: "http://" + the logging service host + "/caller?c=site&a=writelog".
std::string GetReportUrl();

// How reports reach the logging service. Starts at kUnchecked; the first report moves it to
// kProxyFound or kDirect, the HTTP thread then to kProxyWorks or kDirect.
enum ReportProxyState {
  kReportDirect = 0,      // no proxy configured, or the direct route worked after it failed
  kReportProxyWorks = 1,  // a report went through the system proxy; it stays the global proxy
  kReportProxyFound = 2,  // a system proxy was found and has not carried a report yet
  kReportUnchecked = 3,   // the system proxy has not been looked at yet
};
ReportProxyState GetReportProxyState();

// Test hooks: another target URL (empty restores the built-in one), and the proxy state back to
// its start (also clears the global proxy), as in a new process.
void SetReportUrlForTesting(const std::string& url);
void ResetReportProxyStateForTesting();
