#include "net/http_client.h"

#include <share.h>
#include <stdio.h>

#include <algorithm>
#include <vector>

#include "base/lock.h"

namespace {

// The agent string of file downloads; Post sends the "User-Agent" header of the table below.
const char kDownloadUserAgent[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/91.0.4472.124 Safari/537.36";

const long kMaxDownloadRedirects = 5;

// Bytes libcurl asks the socket for per read in a file download (its default is 16 KiB). Under
// Wine every socket read costs a round trip to the wine server, so the read size, not the
// network, bounds the download: a 64 MiB package takes about 1.7 s on loopback with 16 KiB
// reads and about 0.3 s with these (docs/benchmarks/download.md). 512 KiB is also the most
// libcurl takes before 7.88.
const long kDownloadBufferBytes = 512 * 1024;

// Name and value of every default request header, in the order the constructor inserts them.
const char* const kDefaultHeaders[][2] = {
    {"Accept-Charset", "utf-8;q=0.7,*;q=0.3"},
    {"Accept-Language", "en-US,en;q=0.9"},
    {"Accept-Encoding", "deflate"},
    {"Cache-Control", "no-cache"},
    {"Connection", "close"},
    {"User-Agent",
     "Mozilla/5.0 (Windows NT 6.1) AppleWebKit/537.36 (KHTML, like Gecko) "
     "Chrome/56.0.2924.90 Safari/537.36 2345Explorer/9.3.2.17331"},
};

// The process-wide cookie table and proxy. The report thread changes the proxy while the
// download thread may be reading it for a transfer of its own, so every access goes through the
// lock; a torn or freed std::string would otherwise be read.
class GlobalSettings {
 public:
  void SetCookie(const std::string& name, const std::string& value) {
    nbase::AutoLock hold(lock_);
    cookies_.erase(name);
    cookies_.emplace(name, value);
  }
  std::map<std::string, std::string> Cookies() {
    nbase::AutoLock hold(lock_);
    return cookies_;
  }
  void SetProxy(const std::string& proxy) {
    nbase::AutoLock hold(lock_);
    proxy_ = proxy;
  }
  std::string Proxy() {
    nbase::AutoLock hold(lock_);
    return proxy_;
  }

 private:
  nbase::Lock lock_;
  std::map<std::string, std::string> cookies_;
  std::string proxy_;
};

// Built on first use, so a client made from another static initialiser still finds it.
GlobalSettings& Globals() {
  static GlobalSettings settings;
  return settings;
}

// Appends a received block to the response text. The block is treated as a C string, so the
// text ends at its first zero byte; the whole block still counts as consumed.
size_t WriteToString(char* data, size_t size, size_t count, void* user) {
  size_t bytes = size * count;
  std::vector<char> block(data, data + bytes);
  block.push_back('\0');
  static_cast<std::string*>(user)->append(block.data());
  return bytes;
}

// Writes a received block to the open file; without a file the data are dropped silently.
size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
  FILE* file = static_cast<FILE*>(user);
  if (!file) return size * count;
  return fwrite(data, size, count, file) * size;
}

}  // namespace

HttpClient::HttpClient(const std::string& proxy, int32_t connect_timeout, int32_t retry_count,
                       int32_t dns_cache_timeout)
    : handle_(curl_easy_init()),
      dns_cache_timeout_(dns_cache_timeout),
      connect_timeout_(connect_timeout),
      retry_count_(retry_count),
      timeout_(15),
      header_list_(nullptr),
      proxy_(proxy) {
  for (const auto& header : kDefaultHeaders) SetHeader(header[0], header[1]);
}

HttpClient::~HttpClient() {
  if (handle_) curl_easy_cleanup(handle_);
  if (header_list_) curl_slist_free_all(header_list_);
}

void HttpClient::SetTimeout(int32_t seconds) { timeout_ = seconds; }

void HttpClient::SetHeader(const std::string& name, const std::string& value) {
  headers_.emplace(name, value);  // keeps an existing entry
}

int64_t HttpClient::GetContentLength() {
  curl_off_t length = -1;
  if (!handle_ || curl_easy_getinfo(handle_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK) {
    return -1;
  }
  return length;
}

int32_t HttpClient::GetResponseCode() {
  long code = 0;
  if (handle_) curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &code);
  return static_cast<int32_t>(code);
}

void HttpClient::SetGlobalCookie(const std::string& name, const std::string& value) {
  Globals().SetCookie(name, value);
}

void HttpClient::SetGlobalProxy(const std::string& proxy) { Globals().SetProxy(proxy); }

std::string HttpClient::GetGlobalProxy() { return Globals().Proxy(); }

std::string HttpClient::ChooseProxy() const {
  if (!proxy_.empty()) return proxy_;
  return Globals().Proxy();
}

// The cookies are copied from the global table only where this client has no value yet, so a
// client keeps sending what it saw first even if the global value changes later.
void HttpClient::ApplyHeaders() {
  for (const auto& cookie : Globals().Cookies()) cookies_.emplace(cookie.first, cookie.second);

  std::string joined;
  for (const auto& cookie : cookies_) joined += cookie.first + "=" + cookie.second + ";";
  if (!joined.empty()) SetHeader("Cookie", joined);

  if (header_list_) curl_slist_free_all(header_list_);
  header_list_ = nullptr;
  for (const auto& header : headers_) {
    std::string line = header.first + ": " + header.second;
    header_list_ = curl_slist_append(header_list_, line.c_str());
  }
  curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, header_list_);
}

// The options both transfers share: time-outs, no signals (the client runs on worker threads),
// and no response headers in the body.
void HttpClient::ApplyTimeouts() {
  curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT, static_cast<long>(connect_timeout_));
  curl_easy_setopt(handle_, CURLOPT_TIMEOUT, static_cast<long>(timeout_));
  curl_easy_setopt(handle_, CURLOPT_DNS_CACHE_TIMEOUT, static_cast<long>(dns_cache_timeout_));
  curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle_, CURLOPT_HEADER, 0L);
}

// A client always makes at least one attempt: with none, Post would report success for a
// request that never went out.
int32_t HttpClient::Post(std::string* response, const std::string& body, const std::string& url) {
  int32_t attempts = std::max<int32_t>(retry_count_, 1);
  int32_t result = 0;
  for (int32_t i = 0; i < attempts; ++i) {
    result = PostOnce(response, body, url);
    if (result == 0) break;
  }
  return result;
}

int32_t HttpClient::PostOnce(std::string* response, const std::string& body,
                             const std::string& url) {
  if (!handle_) return 1;
  CURLcode code = curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
  if (code != CURLE_OK) return code;
  ApplyHeaders();
  std::string proxy = ChooseProxy();
  curl_easy_setopt(handle_, CURLOPT_POST, 1L);
  curl_easy_setopt(handle_, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(handle_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, WriteToString);
  curl_easy_setopt(handle_, CURLOPT_WRITEDATA, response);
  ApplyTimeouts();
  // A download on the same handle switches redirects and the progress meter on; a 3xx answer
  // goes to the caller.
  curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 1L);
  curl_easy_setopt(handle_, CURLOPT_PROXY, proxy.c_str());
  return curl_easy_perform(handle_);
}

int32_t HttpClient::DownloadToFile(const std::string& url, const std::wstring& path) {
  if (!handle_) return 1;
  CURLcode code = curl_easy_setopt(handle_, CURLOPT_URL, url.c_str());
  if (code != CURLE_OK) return code;
  FILE* file = _wfsopen(path.c_str(), L"wb+", _SH_DENYNO);
  if (!file) return 2;
  std::string proxy = ChooseProxy();
  // A Post on the same handle leaves its method and header lines installed; a download is a
  // plain GET with libcurl's own request lines.
  curl_easy_setopt(handle_, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(handle_, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, WriteToFile);
  curl_easy_setopt(handle_, CURLOPT_WRITEDATA, file);
  ApplyTimeouts();
  curl_easy_setopt(handle_, CURLOPT_MAXREDIRS, kMaxDownloadRedirects);
  curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle_, CURLOPT_PROXY, proxy.c_str());
  curl_easy_setopt(handle_, CURLOPT_USERAGENT, kDownloadUserAgent);
  curl_easy_setopt(handle_, CURLOPT_BUFFERSIZE, kDownloadBufferBytes);
  code = curl_easy_perform(handle_);
  fflush(file);
  fclose(file);
  return code;
}
