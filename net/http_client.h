#pragma once

#include <cstdint>
#include <map>
#include <string>

#include <curl/curl.h>

// One HTTP client around a libcurl easy handle: time-outs, attempt count, proxy, request headers
// and cookies, and two transfers (a POST into memory and a GET into a file). A client is created
// for one piece of work, used by one thread and destroyed by that thread.
//
// Two process-wide settings are shared by every client: a cookie table (copied into a client on
// its first Post) and a proxy (used when the client has none of its own).
//
// libcurl's global initialisation is not done here; the program does it once at start-up.
class HttpClient {
 public:
  // Every client of the program is built as HttpClient("", 15, 2, 60).
  HttpClient(const std::string& proxy, int32_t connect_timeout, int32_t retry_count,
             int32_t dns_cache_timeout);
  ~HttpClient();

  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Whole-transfer time-out in seconds (15 after construction).
  void SetTimeout(int32_t seconds);

  // Adds a request header unless one of that name is already there (the first value stays).
  void SetHeader(const std::string& name, const std::string& value);

  // POSTs `body` to `url` in up to `retry_count` attempts (at least one). The response body is appended to
  // *response (never cleared here; a failed attempt's partial body stays in front of the next
  // one's), cut at the first zero byte of each received block. Returns the libcurl code of the
  // last attempt, 0 on success; 1 when the client has no handle. Redirects are not followed.
  int32_t Post(std::string* response, const std::string& body, const std::string& url);

  // GETs `url` into the file `path` (created or truncated) in one attempt, following up to five
  // redirects. Returns the libcurl code, 0 on success; 1 when the client has no handle, 2 when
  // the file cannot be opened. A failed transfer leaves the partial file for the caller.
  int32_t DownloadToFile(const std::string& url, const std::wstring& path);

  // HTTP status of the last transfer (0 if none got an answer).
  int32_t GetResponseCode();
  // The body length the server announced for the last transfer, or -1 when it announced none.
  int64_t GetContentLength();

  // Process-wide cookie: replaces any earlier value of that name.
  static void SetGlobalCookie(const std::string& name, const std::string& value);
  // Process-wide proxy ("host:port", empty for none), used by clients without their own.
  static void SetGlobalProxy(const std::string& proxy);
  static std::string GetGlobalProxy();

 private:
  using StringMap = std::map<std::string, std::string>;

  // The proxy a transfer uses: the client's own, else the global one, else "" (which also keeps
  // libcurl from taking a proxy from the environment).
  std::string ChooseProxy() const;
  // Copies the global cookies in, sets the "Cookie" header and hands the header lines to libcurl.
  void ApplyHeaders();
  void ApplyTimeouts();
  int32_t PostOnce(std::string* response, const std::string& body, const std::string& url);

  CURL* handle_;
  int32_t dns_cache_timeout_;
  int32_t connect_timeout_;
  int32_t retry_count_;
  int32_t timeout_;
  StringMap headers_;
  StringMap cookies_;
  curl_slist* header_list_;  // owned; rebuilt before every Post attempt
  std::string proxy_;
};
