// Download throughput of the installer's two package routes next to the floor of each, in one
// process and one run: the moniker route (DownloadWithMoniker with our bind-status callback)
// against a bare URLDownloadToFileW with no callback, and the second route
// (HttpClient::DownloadToFile) against a plain Winsock loop that writes with WriteFile.
//
//   download_bench.exe URL OUT_DIR ROUNDS [CONTENDER...]
//
// Every contender downloads URL once untimed (warm-up), then ROUNDS times in turns, the order
// flipping every round. After each download the file is read back (untimed) and its size and
// CRC-32 printed, so the driver (download_bench.py) counts only complete, correct files. One
// line per download:
//
//   download round=R contender=NAME seconds=S bytes=N crc32=XXXXXXXX result=CODE reads=N
//
// Contenders: moniker, bare_moniker, http_client and socket_loop (the default four); to see
// where time goes, moniker_silent (our callback without a progress function), socket_loop:KIB
// (a receive buffer of KIB KiB instead of 512), socket_select[:KIB] (the socket loop waiting in
// select() before every read) and socket_check[:KIB] (the socket loop asking select() with a zero
// time-out before every read, the check libcurl's transfer loop makes). "reads" counts the socket
// loops' recv calls.

#include <winsock2.h>
#include <windows.h>
#include <wininet.h>
#include <urlmon.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "base/string_util.h"
#include "bench/bench_clock.h"
#include "net/http_client.h"
#include "net/moniker_download.h"

namespace {

constexpr DWORD kReadBackChunk = 1 << 20;

struct Outcome {
  int32_t result = -1;  // the route's own code; 0 = it reported success
  double seconds = 0;
  int reads = 0;        // socket reads, where the contender counts them
};

// CRC-32 as zlib computes it (reflected polynomial 0xEDB88320), so the driver can compare with
// Python's zlib.crc32 of the served file.
uint32_t Crc32(uint32_t crc, const unsigned char* data, size_t length) {
  static const std::vector<uint32_t> table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (size_t i = 0; i < length; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Size and CRC-32 of the downloaded file; size -1 when it cannot be opened.
void ReadBack(const std::wstring& path, int64_t* size_out, uint32_t* crc_out) {
  *size_out = -1;
  *crc_out = 0;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  std::vector<unsigned char> buffer(kReadBackChunk);
  int64_t size = 0;
  DWORD got = 0;
  while (ReadFile(file, buffer.data(), kReadBackChunk, &got, nullptr) && got > 0) {
    *crc_out = Crc32(*crc_out, buffer.data(), got);
    size += got;
  }
  CloseHandle(file);
  *size_out = size;
}

// The route as the download task runs it: counters reset, the moniker on a thread of its own,
// our callback forwarding every progress report. With |count_progress| false the callback has no
// progress function, which tells the cost of the counters apart from the rest.
Outcome MonikerRoute(const std::wstring& url, const std::wstring& path, bool count_progress) {
  static net::CBSCallbackImpl counting(&net::OnDownloadProgress);
  static net::CBSCallbackImpl silent(nullptr);
  net::ProcessDownloadCounters().Reset();
  double start = bench::NowSeconds();
  int32_t result =
      net::DownloadWithMoniker(url, path, count_progress ? &counting : &silent, 600);
  return {result, bench::NowSeconds() - start};
}

// The floor of the moniker route: the system call alone, on this thread, with no callback.
Outcome BareMoniker(const std::wstring& url, const std::wstring& path) {
  double start = bench::NowSeconds();
  HRESULT result = URLDownloadToFileW(nullptr, url.c_str(), path.c_str(), 0, nullptr);
  return {static_cast<int32_t>(result), bench::NowSeconds() - start};
}

// The second route as the download task runs it: a fresh client with the task's settings.
Outcome HttpClientRoute(const std::wstring& url, const std::wstring& path) {
  double start = bench::NowSeconds();
  HttpClient client("", 15, 2, 60);
  client.SetTimeout(600);
  int32_t result = client.DownloadToFile(nbase::WideToUtf8(url), path);
  return {result, bench::NowSeconds() - start};
}

// Host, port and path of an "http://A.B.C.D:PORT/PATH" URL; false for anything else.
bool SplitUrl(const std::string& url, std::string* host, u_short* port, std::string* path) {
  const std::string scheme = "http://";
  if (url.compare(0, scheme.size(), scheme) != 0) return false;
  size_t colon = url.find(':', scheme.size());
  size_t slash = url.find('/', scheme.size());
  if (colon == std::string::npos || slash == std::string::npos || colon > slash) return false;
  *host = url.substr(scheme.size(), colon - scheme.size());
  *port = static_cast<u_short>(atoi(url.substr(colon + 1, slash - colon - 1).c_str()));
  *path = url.substr(slash);
  return *port != 0;
}

// Writes the body part of received bytes. The first bytes carry the answer's head: they are
// kept in |head| until its blank line arrives, and only a 200 answer's body is written.
class BodyWriter {
 public:
  explicit BodyWriter(HANDLE file) : file_(file) {}

  bool Take(const char* data, int length) {
    if (in_body_) return Write(data, length);
    head_.append(data, length);
    size_t end = head_.find("\r\n\r\n");
    if (end == std::string::npos) return head_.size() < 65536;
    if (head_.compare(0, 12, "HTTP/1.1 200") != 0 && head_.compare(0, 12, "HTTP/1.0 200") != 0) {
      return false;
    }
    in_body_ = true;
    return Write(head_.data() + end + 4, static_cast<int>(head_.size() - end - 4));
  }

 private:
  bool Write(const char* data, int length) {
    DWORD written = 0;
    return length == 0 || (WriteFile(file_, data, length, &written, nullptr) &&
                           written == static_cast<DWORD>(length));
  }

  HANDLE file_;
  std::string head_;
  bool in_body_ = false;
};

// How the socket floor reads: the size of its buffer, and what it asks select() before every
// read: nothing, a wait until the socket is readable, or a check that does not wait (libcurl's).
enum class SelectFirst { kNo, kWait, kCheck };
struct SocketReads {
  int buffer_bytes = 512 * 1024;
  SelectFirst select_first = SelectFirst::kNo;
};

// One more call into the system per read: select() on the socket, waiting up to |seconds|. With
// 0 it only asks; the recv after it then waits if nothing had arrived.
void SelectReadable(SOCKET s, long seconds) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(s, &readable);
  timeval wait = {seconds, 0};
  select(0, &readable, nullptr, nullptr, &wait);
}

// Receives the whole answer into |writer|; returns 0 when the server closed after a good answer.
int32_t ReceiveAll(SOCKET s, const SocketReads& reads, BodyWriter* writer, int* reads_out) {
  std::vector<char> buffer(reads.buffer_bytes);
  for (;;) {
    if (reads.select_first != SelectFirst::kNo) {
      SelectReadable(s, reads.select_first == SelectFirst::kWait ? 60 : 0);
    }
    int got = recv(s, buffer.data(), reads.buffer_bytes, 0);
    ++*reads_out;
    if (got == 0) return 0;
    if (got < 0) return 5;
    if (!writer->Take(buffer.data(), got)) return 6;
  }
}

// The floor of the second route: one GET over a plain socket, each received block written to
// the file as it comes. Returns 0 on a complete answer, else the failing step's number.
int32_t SocketGet(const std::string& url, HANDLE file, const SocketReads& reads, int* reads_out) {
  std::string host, path;
  u_short port = 0;
  if (!SplitUrl(url, &host, &port, &path)) return 1;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return 2;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = inet_addr(host.c_str());
  address.sin_port = htons(port);
  std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n\r\n";
  int32_t result = 0;
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    result = 3;
  } else if (send(s, request.data(), static_cast<int>(request.size()), 0) !=
             static_cast<int>(request.size())) {
    result = 4;
  } else {
    BodyWriter writer(file);
    result = ReceiveAll(s, reads, &writer, reads_out);
  }
  closesocket(s);
  return result;
}

Outcome SocketLoop(const std::wstring& url, const std::wstring& path, const SocketReads& reads) {
  double start = bench::NowSeconds();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {7, 0};
  Outcome outcome;
  outcome.result = SocketGet(nbase::WideToUtf8(url), file, reads, &outcome.reads);
  CloseHandle(file);
  outcome.seconds = bench::NowSeconds() - start;
  return outcome;
}

// "NAME" or "NAME:KIB" -> NAME, and KIB in bytes (|fallback| when absent).
std::string SplitContender(const std::string& contender, int fallback, int* bytes_out) {
  size_t colon = contender.find(':');
  *bytes_out = colon == std::string::npos ? fallback : atoi(contender.c_str() + colon + 1) * 1024;
  return contender.substr(0, colon);
}

Outcome Run(const std::string& contender, const std::wstring& url, const std::wstring& path) {
  SocketReads reads;
  std::string name = SplitContender(contender, reads.buffer_bytes, &reads.buffer_bytes);
  if (name == "moniker") return MonikerRoute(url, path, true);
  if (name == "moniker_silent") return MonikerRoute(url, path, false);
  if (name == "bare_moniker") return BareMoniker(url, path);
  if (name == "http_client") return HttpClientRoute(url, path);
  if (name == "socket_loop" || name == "socket_select" || name == "socket_check") {
    if (name == "socket_select") reads.select_first = SelectFirst::kWait;
    if (name == "socket_check") reads.select_first = SelectFirst::kCheck;
    if (reads.buffer_bytes > 0) return SocketLoop(url, path, reads);
  }
  fprintf(stderr, "unknown contender %s\n", contender.c_str());
  exit(2);
}

// One download: a clean start (no file, no cached copy for the moniker to hand back), the timed
// transfer, then the untimed read-back.
void Measure(int round, const std::string& contender, const std::wstring& url,
             const std::wstring& out_dir) {
  std::string name = contender;
  for (char& c : name) c = c == ':' ? '_' : c;  // no colon in a file name
  std::wstring path = out_dir + L"\\" + nbase::Utf8ToWide(name) + L".bin";
  DeleteFileW(path.c_str());
  DeleteUrlCacheEntryW(url.c_str());
  Outcome outcome = Run(contender, url, path);
  int64_t size = 0;
  uint32_t crc = 0;
  ReadBack(path, &size, &crc);
  printf("download round=%d contender=%s seconds=%.6f bytes=%lld crc32=%08lx result=%ld reads=%d\n",
         round, contender.c_str(), outcome.seconds, static_cast<long long>(size),
         static_cast<unsigned long>(crc), static_cast<long>(outcome.result), outcome.reads);
  fflush(stdout);
  DeleteFileW(path.c_str());
  DeleteUrlCacheEntryW(url.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: download_bench.exe URL OUT_DIR ROUNDS [CONTENDER...]\n");
    return 2;
  }
  std::wstring url = nbase::Utf8ToWide(argv[1]);
  std::wstring out_dir = nbase::Utf8ToWide(argv[2]);
  int rounds = atoi(argv[3]);
  std::vector<std::string> contenders(argv + 4, argv + argc);
  if (contenders.empty()) contenders = {"moniker", "bare_moniker", "http_client", "socket_loop"};

  // What the installer sets up once at start-up, outside every timed download.
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  curl_global_init(CURL_GLOBAL_ALL);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  for (const std::string& contender : contenders) Measure(0, contender, url, out_dir);
  for (int round = 1; round <= rounds; ++round) {
    bool forward = round % 2 == 1;
    for (size_t i = 0; i < contenders.size(); ++i) {
      Measure(round, contenders[forward ? i : contenders.size() - 1 - i], url, out_dir);
    }
  }
  CoUninitialize();
  curl_global_cleanup();
  WSACleanup();
  return 0;
}
