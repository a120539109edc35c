/*
 * Drives HttpClient against a local test server that records every request and injects faults per
 * path, checking both what goes on the wire and what comes back. Covered are header and cookie
 * lines, Post retries and what each attempt adds to the response text, exact body bytes, libcurl
 * error codes, per-attempt timeouts, downloads with redirects and the files they leave, and proxy
 * choice. Global state spans tests: libcurl is initialised once per suite, the global proxy is
 * cleared before and after each test, and the global cookie table only grows. The last two tests
 * need no server: they check that a proxy read never sees a half-written value, and the response
 * code before any transfer.
 */
#include "net/http_client.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "base/base64.h"
#include "tests/support/loopback_port.h"
#include "tests/support/standin_client.h"

namespace {

// The agent line expected on every Post attempt.
const char kBrowserAgent[] =
    "Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/56.0.2924.90 Safari/537.36 2345Explorer/9.3.2.17331";
// The agent line expected on each download request, redirect hops included.
const char kDownloadAgent[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/91.0.4472.124 Safari/537.36";

// A file in the temporary folder, deleted when the test ends.
class TempFile {
 public:
  TempFile() {
    wchar_t dir[MAX_PATH];
    wchar_t name[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    // A unique value of 0 makes GetTempFileNameW create the empty file under a fresh name, so the
    // file already exists when a test starts.
    GetTempFileNameW(dir, L"kdl", 0, name);
    path_ = name;
  }
  ~TempFile() { DeleteFileW(path_.c_str()); }
  const std::wstring& path() const { return path_; }
  std::string Read() const {
    std::ifstream in(path_.c_str(), std::ios::binary);
    // Read in binary so zero bytes and CR LF come back unchanged.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists() const { return GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES; }

 private:
  std::wstring path_;
};

// The header lines of a request whose names are among `names`, in arrival order.
std::vector<std::string> LinesNamed(const WireRequest& request,
                                    const std::set<std::string>& names) {
  std::vector<std::string> lines;
  for (const std::string& line : request.header_lines) {
    // The header name is the text before the first colon; a line without a colon is compared
    // whole.
    if (names.count(line.substr(0, line.find(':')))) lines.push_back(line);
  }
  return lines;
}

// A URL longer than libcurl accepts as an option value (8 MB).
std::string OverlongUrl() { return "http://127.0.0.1/" + std::string(9 << 20, 'x'); }

// The global cookie table can only grow, so every test that checks a "Cookie" line sets all the
// names it expects (only "a" and "b" are used) and the tests pass in any order.
class HttpClientTest : public ::testing::Test {
 protected:
  // libcurl's global initialisation has to precede creating handles, so it is done once before the
  // suite.
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }

  void SetUp() override {
    ASSERT_NE(standin_.port(), 0) << "runs next to a stand-in server (server/with-standin.sh)";
    ASSERT_TRUE(standin_.Reset());
    // The global proxy outlives any client, so a value left by an earlier test is cleared here.
    HttpClient::SetGlobalProxy("");
  }
  void TearDown() override { HttpClient::SetGlobalProxy(""); }

  StandinClient standin_;
};

TEST_F(HttpClientTest, HeadersGoOutOnceEachInNameOrderOnEveryAttempt) {
  HttpClient::SetGlobalCookie("b", "2");
  HttpClient::SetGlobalCookie("a", "1");
  // The first attempt is dropped without an answer, so Post makes its second one.
  ASSERT_TRUE(standin_.AddFaults(R"([{"path": "/post", "mode": "close"},
                                     {"path": "/post", "mode": "respond", "body": "fine"}])"));
  // The third argument is the attempt count, as PostFailuresComeBackAsLibcurlCodes varies it. With
  // 2, the dropped first attempt is followed by exactly one more.
  HttpClient client("", 15, 2, 60);
  client.SetHeader("Connection", "keep-alive");  // the first value of a name stays
  std::string response;
  ASSERT_EQ(client.Post(&response, "log=x", standin_.Url("/post")), 0);
  EXPECT_EQ(response, "fine");

  // Connection is still "close" although keep-alive was set, and the cookies go out sorted by name
  // although "b" was set first.
  const std::vector<std::string> expected = {
      "Accept-Charset: utf-8;q=0.7,*;q=0.3",
      "Accept-Encoding: deflate",
      "Accept-Language: en-US,en;q=0.9",
      "Cache-Control: no-cache",
      "Connection: close",
      "Cookie: a=1;b=2;",
      std::string("User-Agent: ") + kBrowserAgent,
  };
  const std::set<std::string> names = {"Accept-Charset", "Accept-Encoding", "Accept-Language",
                                       "Cache-Control",  "Connection",      "Cookie",
                                       "User-Agent"};
  std::vector<WireRequest> requests = standin_.Requests("/post");
  ASSERT_EQ(requests.size(), 2u);
  for (const WireRequest& request : requests) {
    SCOPED_TRACE("attempt " + std::to_string(request.attempt));
    EXPECT_EQ(LinesNamed(request, names), expected);
    // Each name appears exactly once per attempt, so a retry does not add a second copy of the
    // header lines.
    for (const std::string& name : names) EXPECT_EQ(request.Lines(name).size(), 1u) << name;
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/post");
  }
}

// The Cookie line is name=value pairs sorted by name, each followed by ';' with no space between
// pairs.
TEST_F(HttpClientTest, CookiesJoinInNameOrderWithTrailingSemicolon) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> sets;  // SetGlobalCookie calls, in order
    std::string line;
  };
  const Case cases[] = {
      {{{"b", "2"}, {"a", "1"}}, "Cookie: a=1;b=2;"},
      {{{"b", "2"}, {"a", "1"}, {"a", "3"}}, "Cookie: a=3;b=2;"},  // a later call replaces
      {{{"b", "x y"}, {"a", ""}}, "Cookie: a=;b=x y;"},            // values go out verbatim
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(standin_.Reset());
    for (const auto& set : c.sets) HttpClient::SetGlobalCookie(set.first, set.second);
    HttpClient client("", 15, 2, 60);
    std::string response;
    ASSERT_EQ(client.Post(&response, "", standin_.Url("/cookies")), 0);
    std::vector<WireRequest> requests = standin_.Requests("/cookies");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Lines("Cookie"), std::vector<std::string>{c.line});
  }
}

// A client keeps the cookie line of its first request: the second Post still sends a=1 after the
// global change, while a client made afterwards sends a=9.
TEST_F(HttpClientTest, ClientKeepsTheCookiesItSentFirst) {
  HttpClient::SetGlobalCookie("a", "1");
  HttpClient::SetGlobalCookie("b", "2");
  HttpClient client("", 15, 2, 60);
  std::string response;
  ASSERT_EQ(client.Post(&response, "", standin_.Url("/c")), 0);
  HttpClient::SetGlobalCookie("a", "9");
  ASSERT_EQ(client.Post(&response, "", standin_.Url("/c")), 0);
  HttpClient fresh("", 15, 2, 60);
  ASSERT_EQ(fresh.Post(&response, "", standin_.Url("/c")), 0);

  std::vector<WireRequest> requests = standin_.Requests("/c");
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].Lines("Cookie"), std::vector<std::string>{"Cookie: a=1;b=2;"});
  EXPECT_EQ(requests[1].Lines("Cookie"), std::vector<std::string>{"Cookie: a=1;b=2;"});
  EXPECT_EQ(requests[2].Lines("Cookie"), std::vector<std::string>{"Cookie: a=9;b=2;"});
}

// Bytes received before an attempt breaks stay in the response, and the next attempt appends its
// own: 7 bytes "PARTIAL" plus "second". Statuses such as 500 or 302 are answers with result 0 and
// no retry, and a redirect is not followed. A zero byte ends the text that is kept.
TEST_F(HttpClientTest, PostAttemptsAndTheResponseText) {
  struct Case {
    const char* name;
    const char* faults;  // JSON list for the path /p
    int32_t result;
    std::string response;
    int32_t status;
    size_t attempts;
  };
  const Case cases[] = {
      {"first attempt breaks after part of the body; the parts add up",
       R"([{"path": "/p", "mode": "truncate", "body": "PARTIAL-and-lost", "send_bytes": 7},
           {"path": "/p", "mode": "respond", "body": "second"}])",
       0, "PARTIALsecond", 200, 2},
      {"both attempts break", R"([{"path": "/p", "mode": "truncate", "body": "abcdef",
                                  "send_bytes": 3, "count": 2}])",
       CURLE_PARTIAL_FILE, "abcabc", 200, 2},
      {"first attempt gets nothing",
       R"([{"path": "/p", "mode": "close"}, {"path": "/p", "mode": "respond", "body": "ok"}])",
       0, "ok", 200, 2},
      {"an HTTP error is an answer, not a failure",
       R"([{"path": "/p", "mode": "respond", "status": 500, "body": "oops"}])", 0, "oops", 500, 1},
      {"a redirect is handed back, not followed",
       R"([{"path": "/p", "mode": "respond", "status": 302, "headers": {"Location": "/elsewhere"}}])",
       0, "", 302, 1},
      {"a zero byte cuts the text", R"([{"path": "/p", "mode": "zero_byte"}])", 0, "before", 200, 1},
      {"a leading zero byte leaves no text",
       R"([{"path": "/p", "mode": "zero_byte", "body_b64": "AHRleHQ="}])", 0, "", 200, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(standin_.Reset());
    ASSERT_TRUE(standin_.AddFaults(c.faults));
    HttpClient client("", 15, 2, 60);
    std::string response = "";
    EXPECT_EQ(client.Post(&response, "log=1", standin_.Url("/p")), c.result);
    EXPECT_EQ(response, c.response);
    // GetResponseCode gives the status of the last attempt.
    EXPECT_EQ(client.GetResponseCode(), c.status);
    EXPECT_EQ(standin_.Requests("/p").size(), c.attempts);
    // No case may reach the redirect target.
    EXPECT_EQ(standin_.Requests("/elsewhere").size(), 0u);
  }
}

// Post appends to the caller's string rather than replacing it, so "old;" stays in front.
TEST_F(HttpClientTest, PostAppendsToTheCallersText) {
  ASSERT_TRUE(standin_.AddFaults(R"({"path": "/p", "mode": "respond", "body": "new"})"));
  HttpClient client("", 15, 2, 60);
  std::string response = "old;";
  ASSERT_EQ(client.Post(&response, "", standin_.Url("/p")), 0);
  EXPECT_EQ(response, "old;new");
}

TEST_F(HttpClientTest, PostSendsTheBodyBytesExactly) {
  // An empty body, '+', '/' and '=' that must go out unencoded, an embedded zero byte, and bytes
  // above 0x7F. The server reports the body as Base64, so comparing encodings compares the bytes.
  const std::string bodies[] = {"", "log=QUJD+/==", std::string("a\0b", 3), "\xe4\xb8\xad\xff"};
  for (const std::string& body : bodies) {
    ASSERT_TRUE(standin_.Reset());
    HttpClient client("", 15, 2, 60);
    std::string response;
    ASSERT_EQ(client.Post(&response, body, standin_.Url("/body")), 0);
    std::vector<WireRequest> requests = standin_.Requests("/body");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body_base64, nbase::Base64Encode(body));
    // Content-Length counts every byte, including the zero byte: 3 for "a\0b".
    EXPECT_EQ(requests[0].Lines("Content-Length"),
              std::vector<std::string>{"Content-Length: " + std::to_string(body.size())});
  }
}

// Failures that happen before a request reaches the server come back as the libcurl code, and
// nothing arrives at "/p".
TEST_F(HttpClientTest, PostFailuresComeBackAsLibcurlCodes) {
  struct Case {
    const char* name;
    std::string url;
    int32_t retry_count;
    int32_t result;
    size_t requests;
  };
  // A loopback port with nobody listening, so a connect fails at once.
  const std::string closed = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/p";
  const Case cases[] = {
      {"nobody listens", closed, 2, CURLE_COULDNT_CONNECT, 0},
      {"malformed URL", "http://127.0.0.1:99999999/p", 2, CURLE_URL_MALFORMAT, 0},
      {"unsupported scheme", "gopher://127.0.0.1/p", 2, CURLE_UNSUPPORTED_PROTOCOL, 0},
      {"URL refused by libcurl", OverlongUrl(), 2, CURLE_BAD_FUNCTION_ARGUMENT, 0},
      // A client without attempts still makes one: success is never claimed for nothing sent.
      {"no attempts configured, server up", standin_.Url("/p"), 0, 0, 1},
      {"no attempts configured, nobody listens", closed, 0, CURLE_COULDNT_CONNECT, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(standin_.Reset());
    HttpClient client("", 15, c.retry_count, 60);
    std::string response;
    EXPECT_EQ(client.Post(&response, "x", c.url), c.result);
    EXPECT_EQ(standin_.Requests("/p").size(), c.requests);
  }
}

// The 1-second limit applies to each attempt separately. The server stalls after 2 bytes on every
// request (count -1), so both attempts time out and the response holds four bytes.
TEST_F(HttpClientTest, TransferTimeoutAppliesToEachAttempt) {
  ASSERT_TRUE(standin_.AddFaults(
      R"({"path": "/slow", "mode": "stall", "after_bytes": 2, "seconds": 60, "count": -1})"));
  HttpClient client("", 15, 2, 60);
  client.SetTimeout(1);
  std::string response;
  EXPECT_EQ(client.Post(&response, "", standin_.Url("/slow")), CURLE_OPERATION_TIMEDOUT);
  EXPECT_EQ(response, "xxxx");  // two bytes from each attempt
  EXPECT_EQ(standin_.Requests("/slow").size(), 2u);
}

// Downloads follow up to five redirects. A sixth ends with CURLE_TOO_MANY_REDIRECTS, the last 302
// as status and an empty file, so either way six requests are made. A download is not retried: a
// dropped connection gives one request. Whatever body does arrive, an error page, a cut-off part
// or zero bytes, is written to the file as received.
TEST_F(HttpClientTest, DownloadResultsAndWhatTheyLeaveOnDisk) {
  struct Case {
    const char* name;
    const char* faults;  // for the path /f
    int32_t result;
    int32_t status;
    std::string content;
    size_t requests;     // the first one plus every redirect followed
  };
  const Case cases[] = {
      {"plain answer", R"({"path": "/f", "mode": "respond", "body": "direct"})", 0, 200, "direct",
       1},
      {"one redirect", R"({"path": "/f", "mode": "redirect_chain", "hops": 1, "body": "one"})", 0,
       200, "one", 2},
      {"five redirects are followed",
       R"({"path": "/f", "mode": "redirect_chain", "hops": 5, "body": "five"})", 0, 200, "five", 6},
      {"a sixth is not", R"({"path": "/f", "mode": "redirect_chain", "hops": 6, "body": "six"})",
       CURLE_TOO_MANY_REDIRECTS, 302, "", 6},
      {"redirect loop", R"({"path": "/f", "mode": "redirect_loop", "count": -1})",
       CURLE_TOO_MANY_REDIRECTS, 302, "", 6},
      {"body cut short: the part stays for the caller",
       R"({"path": "/f", "mode": "truncate", "body": "0123456789", "send_bytes": 4})",
       CURLE_PARTIAL_FILE, 200, "0123", 1},
      {"an error page is saved like any body",
       R"({"path": "/f", "mode": "respond", "status": 404, "body": "missing"})", 0, 404, "missing",
       1},
      {"zero bytes are written unchanged", R"({"path": "/f", "mode": "zero_byte"})", 0, 200,
       std::string("before\0after", 12), 1},
      {"no answer: one attempt only", R"({"path": "/f", "mode": "close"})", CURLE_GOT_NOTHING, 0,
       "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(standin_.Reset());
    ASSERT_TRUE(standin_.AddFaults(c.faults));
    // A fresh file per case, so each case starts from an empty file.
    TempFile file;
    HttpClient client("", 15, 2, 60);
    EXPECT_EQ(client.DownloadToFile(standin_.Url("/f"), file.path()), c.result);
    EXPECT_EQ(client.GetResponseCode(), c.status);
    EXPECT_EQ(file.Read(), c.content);
    // Requests() without a path counts every target, so redirect hops are included.
    EXPECT_EQ(standin_.Requests().size(), c.requests);
  }
}

// One client serves Post and DownloadToFile in turn, checking that settings do not carry over. The
// download's GETs carry their own agent, no cookie or fixed header lines and no body. The Post
// after it does not follow a redirect and sends the same cookie line as before.
TEST_F(HttpClientTest, DownloadSendsItsOwnAgentAndNoTableHeaders) {
  HttpClient::SetGlobalCookie("a", "1");
  ASSERT_TRUE(standin_.AddFaults(R"([{"path": "/f", "mode": "redirect_chain", "hops": 2},
                                     {"path": "/p", "mode": "respond", "body": "posted"}])"));
  HttpClient client("", 15, 2, 60);
  std::string response;
  // A Post first leaves its method and header lines on the handle; the download must not use them.
  ASSERT_EQ(client.Post(&response, "log=1", standin_.Url("/p")), 0);
  TempFile file;
  ASSERT_EQ(client.DownloadToFile(standin_.Url("/f"), file.path()), 0);
  // And the download's redirect setting must not make a later Post follow a redirect.
  ASSERT_TRUE(standin_.AddFaults(
      R"({"path": "/p", "mode": "respond", "status": 302, "headers": {"Location": "/elsewhere"}})"));
  ASSERT_EQ(client.Post(&response, "", standin_.Url("/p")), 0);
  EXPECT_EQ(client.GetResponseCode(), 302);

  std::vector<WireRequest> requests = standin_.Requests();
  ASSERT_EQ(requests.size(), 5u);  // post, download and its two hops, post
  // Indexes 1 to 3 are the download and its two redirect hops.
  for (size_t i = 1; i <= 3; ++i) {
    SCOPED_TRACE(requests[i].target);
    EXPECT_EQ(requests[i].method, "GET");
    EXPECT_EQ(requests[i].Lines("User-Agent"),
              std::vector<std::string>{std::string("User-Agent: ") + kDownloadAgent});
    for (const char* name : {"Cookie", "Accept-Charset", "Cache-Control", "Connection"}) {
      EXPECT_TRUE(requests[i].Lines(name).empty()) << name;
    }
    EXPECT_EQ(requests[i].body_base64, "");
  }
  EXPECT_EQ(requests[4].method, "POST");
  EXPECT_EQ(requests[4].Lines("Cookie").size(), 1u);
  EXPECT_EQ(requests[4].Lines("Cookie"), requests[0].Lines("Cookie"));
}

// Both cases fail before any request is sent. A file that cannot be opened gives 2. An overlong
// URL is refused before the file is opened, so the earlier content "kept" survives.
TEST_F(HttpClientTest, DownloadRefusedBeforeAnyTransfer) {
  TempFile kept;
  { std::ofstream(kept.path().c_str(), std::ios::binary) << "kept"; }
  struct Case {
    const char* name;
    std::string url;
    std::wstring path;
    int32_t result;
  };
  const Case cases[] = {
      {"the file cannot be opened", standin_.Url("/f"), kept.path() + L"\\no-dir\\f.bin", 2},
      // The URL is checked before the file is opened, so the file is not truncated.
      {"libcurl refuses the URL", OverlongUrl(), kept.path(), CURLE_BAD_FUNCTION_ARGUMENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HttpClient client("", 15, 2, 60);
    EXPECT_EQ(client.DownloadToFile(c.url, c.path), c.result);
  }
  EXPECT_TRUE(standin_.Requests().empty());
  EXPECT_EQ(kept.Read(), "kept");
}

// HttpClient goes direct when no proxy is set, although libcurl on its own honours http_proxy.
TEST_F(HttpClientTest, NoProxyMeansDirectEvenWithProxyVariablesSet) {
  const std::string dead_proxy = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort());
  // A no_proxy entry in either spelling would exempt the host from the variable, so both are
  // cleared first.
  SetEnvironmentVariableA("no_proxy", nullptr);
  SetEnvironmentVariableA("NO_PROXY", nullptr);
  SetEnvironmentVariableA("http_proxy", dead_proxy.c_str());

  // Control: a bare libcurl handle does pick up the variable and fails on the dead proxy.
  CURL* bare = curl_easy_init();
  std::string url = standin_.Url("/control");
  curl_easy_setopt(bare, CURLOPT_URL, url.c_str());
  curl_easy_setopt(bare, CURLOPT_CONNECTTIMEOUT, 15L);
  // This failure comes from the dead proxy, which shows the variable is in effect.
  EXPECT_EQ(curl_easy_perform(bare), CURLE_COULDNT_CONNECT);
  curl_easy_cleanup(bare);

  HttpClient client("", 15, 2, 60);
  std::string response;
  EXPECT_EQ(client.Post(&response, "log=1", standin_.Url("/direct")), 0);
  TempFile file;
  EXPECT_EQ(client.DownloadToFile(standin_.Url("/direct"), file.path()), 0);
  // Cleared so that later tests are not routed through the dead proxy.
  SetEnvironmentVariableA("http_proxy", nullptr);

  std::vector<WireRequest> requests = standin_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const WireRequest& request : requests) EXPECT_EQ(request.target, "/direct");
}

// The stand-in records the request target, so used as a proxy it shows whether a request went
// through it (absolute URL) and which host was asked for.
TEST_F(HttpClientTest, ProxyChoiceOwnThenGlobalThenNone) {
  const std::string standin = "127.0.0.1:" + std::to_string(standin_.port());
  const std::string dead = "127.0.0.1:" + std::to_string(ClosedLoopbackPort());
  // A ".invalid" host never resolves, so only a proxy that forwards the absolute URL can answer
  // it. The server then records the full URL as the target.
  const std::string proxied = "http://kestrova.invalid/via";  // never resolved: a proxy asks
  struct Case {
    const char* name;
    std::string own;
    std::string global;
    std::string url;
    int32_t result;
  };
  // The client's own proxy is used first, then the global one, then a direct connection. A dead
  // own proxy makes the request fail rather than fall back.
  const Case cases[] = {
      {"global proxy when the client has none", "", standin, proxied, 0},
      {"the client's own proxy wins over a dead global one", standin, dead, proxied, 0},
      {"a dead own proxy is not bypassed", dead, standin, proxied, CURLE_COULDNT_CONNECT},
      {"none at all: direct", "", "", standin_.Url("/via"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(standin_.Reset());
    HttpClient::SetGlobalProxy(c.global);
    EXPECT_EQ(HttpClient::GetGlobalProxy(), c.global);
    HttpClient client(c.own, 15, 2, 60);
    std::string response;
    EXPECT_EQ(client.Post(&response, "", c.url), c.result);
    TempFile file;
    EXPECT_EQ(client.DownloadToFile(c.url, file.path()), c.result);
    std::vector<WireRequest> requests = standin_.Requests();
    // On failure neither the Post nor the download reached the server.
    if (c.result != 0) {
      EXPECT_TRUE(requests.empty());
      continue;
    }
    ASSERT_EQ(requests.size(), 2u);
    for (const WireRequest& request : requests) {
      EXPECT_EQ(request.target, c.url == proxied ? proxied : "/via");
    }
  }
}

// The report thread switches the global proxy while a download on another thread reads it.
TEST(HttpClientGlobalsTest, ProxyReadWhileAnotherThreadChangesItIsNeverTorn) {
  // 4096-character values widen the window in which a read could overlap a write; a read that
  // mixed them would match neither string.
  const std::string first(4096, 'a');
  const std::string second(4096, 'b');
  HttpClient::SetGlobalProxy(first);
  std::atomic<bool> stop(false);
  std::thread writer([&] {
    // The writer alternates the two values until stop is set, so the reads below race the writes.
    for (int i = 0; !stop; ++i) HttpClient::SetGlobalProxy(i % 2 ? first : second);
  });
  int torn = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string seen = HttpClient::GetGlobalProxy();
    if (seen != first && seen != second) ++torn;
  }
  stop = true;
  writer.join();
  // Cleared for the tests that follow, since the global proxy outlives this test.
  HttpClient::SetGlobalProxy("");
  EXPECT_EQ(torn, 0);
}

TEST(HttpClientGlobalsTest, NoResponseCodeBeforeAnyTransfer) {
  HttpClient client("", 15, 2, 60);
  // With no transfer made, the status is 0.
  EXPECT_EQ(client.GetResponseCode(), 0);
}

}  // namespace
