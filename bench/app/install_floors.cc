// The bare steps of an installation, each timed on its own in a running process, for the
// installation benchmark (install_bench.py) to set beside the installer's own times:
//
//   install_floors.exe service URL         one POST over a plain socket, the answer read to the end
//   install_floors.exe download URL PATH   URLDownloadToFileW with no callback (the URL's cache
//                                          entry and the file removed first, untimed)
//   install_floors.exe check PATH          the package check: open, size, first 2048 bytes
//   install_floors.exe run                 CreateProcessW of the command line in the environment
//                                          variable KESTROVA_COMMAND_LINE, hidden, until it ends
//   install_floors.exe runtime             the two runtime registry reads (32-bit view)
//
// Prints "ms=T result=R" (R is 0 for success, else the step's error). Not a test.
#include <winsock2.h>  // before windows.h, which would bring the older winsock.h
#include <windows.h>
#include <urlmon.h>
#include <wininet.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "bench/bench_clock.h"

namespace {

struct Outcome {
  long result = 0;
  double seconds = 0;
};

// "http://HOST:PORT/PATH" -> its parts; false for anything else.
bool SplitUrl(const std::string& url, std::string* host, u_short* port, std::string* path) {
  const std::string scheme = "http://";
  if (url.compare(0, scheme.size(), scheme) != 0) return false;
  size_t slash = url.find('/', scheme.size());
  std::string authority = url.substr(scheme.size(), slash - scheme.size());
  size_t colon = authority.find(':');
  *host = authority.substr(0, colon);
  *port = colon == std::string::npos ? 80 : static_cast<u_short>(atoi(&authority[colon + 1]));
  *path = slash == std::string::npos ? "/" : url.substr(slash);
  return true;
}

// The service request as its floor: a fresh connection, one POST with an empty body and the
// machine cookie the service reads, the answer read until the server closes.
Outcome Service(const std::string& url) {
  std::string host, path;
  u_short port = 0;
  if (!SplitUrl(url, &host, &port, &path)) return {1, 0};
  const std::string request = "POST " + path + " HTTP/1.1\r\nHost: " + host + ":" +
                              std::to_string(port) +
                              "\r\nCookie: imei=FLOOR\r\nContent-Length: 0\r\n"
                              "Connection: close\r\n\r\n";
  double start = bench::NowSeconds();
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = inet_addr(host.c_str());
  address.sin_port = htons(port);
  Outcome outcome;
  std::string answer;
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      send(s, request.data(), static_cast<int>(request.size()), 0) !=
          static_cast<int>(request.size())) {
    outcome.result = WSAGetLastError();
  } else {
    char buffer[4096];
    int got;
    while ((got = recv(s, buffer, sizeof(buffer), 0)) > 0) answer.append(buffer, got);
  }
  closesocket(s);
  outcome.seconds = bench::NowSeconds() - start;
  // A good answer carries the enciphered address; anything else is no floor.
  if (outcome.result == 0 && (answer.compare(0, 12, "HTTP/1.1 200") != 0 ||
                              answer.find("\"url\"") == std::string::npos)) {
    outcome.result = 2;
  }
  return outcome;
}

Outcome Download(const std::wstring& url, const std::wstring& path) {
  DeleteFileW(path.c_str());
  DeleteUrlCacheEntryW(url.c_str());
  double start = bench::NowSeconds();
  HRESULT result = URLDownloadToFileW(nullptr, url.c_str(), path.c_str(), 0, nullptr);
  return {static_cast<long>(result), bench::NowSeconds() - start};
}

// What the installer checks before it runs a download: size, then "MZ" in the first 2048 bytes.
Outcome Check(const std::wstring& path) {
  double start = bench::NowSeconds();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  LARGE_INTEGER size = {};
  char head[2048];
  DWORD read = 0;
  bool valid = file != INVALID_HANDLE_VALUE && GetFileSizeEx(file, &size) &&
               size.QuadPart >= 0x300000 &&
               ReadFile(file, head, sizeof(head), &read, nullptr) && read == sizeof(head) &&
               head[0] == 'M' && head[1] == 'Z';
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return {valid ? 0 : 1, bench::NowSeconds() - start};
}

// The package started as the installer starts it: no application name, hidden, waited for.
Outcome Run() {
  wchar_t command_line[32768] = {};
  if (GetEnvironmentVariableW(L"KESTROVA_COMMAND_LINE", command_line, 32768) == 0) return {1, 0};
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process = {};
  double start = bench::NowSeconds();
  if (!CreateProcessW(nullptr, command_line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return {static_cast<long>(GetLastError()), 0};
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  Outcome outcome;
  outcome.seconds = bench::NowSeconds() - start;
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  outcome.result = static_cast<long>(exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return outcome;
}

bool RuntimePresent(const wchar_t* key_path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_path, 0, KEY_READ | KEY_WOW64_32KEY, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  DWORD type = 0, value = 0, size = sizeof(value);
  LONG status = RegQueryValueExW(key, L"Installed", nullptr, &type,
                                 reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && value == 1;
}

Outcome Runtime() {
  double start = bench::NowSeconds();
  bool x86 = RuntimePresent(L"SOFTWARE\\Microsoft\\VisualStudio\\14.0\\VC\\Runtimes\\x86");
  bool x64 = RuntimePresent(L"SOFTWARE\\Microsoft\\VisualStudio\\14.0\\VC\\Runtimes\\x64");
  return {x86 && x64 ? 0 : 1, bench::NowSeconds() - start};
}

std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; *text; ++text) out += static_cast<char>(*text);
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring step = argc > 1 ? argv[1] : L"";
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  Outcome outcome{-1, 0};
  if (step == L"service" && argc == 3) {
    outcome = Service(Narrow(argv[2]));
  } else if (step == L"download" && argc == 4) {
    outcome = Download(argv[2], argv[3]);
  } else if (step == L"check" && argc == 3) {
    outcome = Check(argv[2]);
  } else if (step == L"run" && argc == 2) {
    outcome = Run();
  } else if (step == L"runtime" && argc == 2) {
    outcome = Runtime();
  } else {
    fwprintf(stderr, L"usage: install_floors service URL | download URL PATH | check PATH | "
                     L"run | runtime\n");
    return 2;
  }
  printf("ms=%.3f result=%ld\n", outcome.seconds * 1000, outcome.result);
  fflush(stdout);
  return 0;
}
