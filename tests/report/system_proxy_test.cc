/*
 * Tests how ReadSystemProxy turns the user's Internet Settings values into a proxy address. Each
 * case first clears ProxyEnable and ProxyServer, writes only the values it needs, and checks the
 * string that comes back. The cases show that an "http=" entry is taken out of a list of entries.
 * A server string with no such entry is returned whole. A switch that is off, missing or not
 * readable, or a missing server or key, gives an empty string.
 */
#include "report/system_proxy.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/report/report_test_util.h"

namespace {

void ClearProxySettings() {
  DeleteUserValue(kInternetSettingsKey, L"ProxyEnable");
  DeleteUserValue(kInternetSettingsKey, L"ProxyServer");
  // Also removes the lowercase name written by SwitchSpelledDifferentlyDoesNotCount, so no test
  // sees it left over from another.
  DeleteUserValue(kInternetSettingsKey, L"proxyenable");
}

void SetProxyEnable(DWORD enable) {
  WriteUserBinary(kInternetSettingsKey, L"ProxyEnable", REG_DWORD, &enable, sizeof(enable));
}

TEST(SystemProxyTest, SettingsTable) {
  const struct {
    const char* what;
    // Any value below zero leaves ProxyEnable unwritten, because the loop writes the switch only
    // when enable >= 0.
    int enable;  // -1: no ProxyEnable value
    const wchar_t* server;  // null: no ProxyServer value
    const char* expected;
  } cases[] = {
      {"HTTP entry alone", 1, L"http=127.0.0.1:8080", "127.0.0.1:8080"},
      {"HTTP entry first of several", 1, L"http=127.0.0.1:8080;https=127.0.0.1:8443;ftp=127.0.0.1:21",
       "127.0.0.1:8080"},
      {"HTTP entry after another", 1, L"https=127.0.0.1:8443;http=127.0.0.1:8080", "127.0.0.1:8080"},
      {"plain host:port", 1, L"127.0.0.1:3128", "127.0.0.1:3128"},
      {"SOCKS only stays as it is", 1, L"socks=127.0.0.1:1080", "socks=127.0.0.1:1080"},
      {"disabled with a server set", 0, L"127.0.0.1:3128", ""},
      {"no switch at all", -1, L"127.0.0.1:3128", ""},
      {"enabled without a server", 1, nullptr, ""},
      {"switch with another value than 1", 0x100, L"127.0.0.1:3128", "127.0.0.1:3128"},
  };
  // The settings are cleared at the start of each case, so a value written for one row never
  // carries into the next row.
  for (const auto& c : cases) {
    ClearProxySettings();
    if (c.enable >= 0) SetProxyEnable(static_cast<DWORD>(c.enable));
    if (c.server) WriteUserString(kInternetSettingsKey, L"ProxyServer", c.server);
    // Starting from "stale" shows that ReadSystemProxy overwrites its output even when the result
    // is empty, and does not just leave the old value in place.
    std::string proxy = "stale";
    ReadSystemProxy(&proxy);
    EXPECT_EQ(proxy, c.expected) << c.what;
  }
  ClearProxySettings();
}

// The switch bytes are written with an explicit type and length. An empty value and a value whose
// first four bytes are zero both count as off. The eight-byte case sets only its fifth byte and
// still reads as off.
TEST(SystemProxyTest, SwitchIsReadFromItsFirstBytesWhateverItsType) {
  ClearProxySettings();
  WriteUserString(kInternetSettingsKey, L"ProxyServer", L"127.0.0.1:3128");
  const struct {
    const char* what;
    DWORD type;
    std::string data;
    const char* expected;
  } cases[] = {
      {"one binary byte", REG_BINARY, std::string("\x01", 1), "127.0.0.1:3128"},
      {"one zero byte", REG_BINARY, std::string("\x00", 1), ""},
      {"eight bytes, low four zero", REG_BINARY, std::string("\0\0\0\0\1\0\0\0", 8), ""},
      {"no data", REG_BINARY, std::string(), ""},
  };
  for (const auto& c : cases) {
    WriteUserBinary(kInternetSettingsKey, L"ProxyEnable", c.type, c.data.data(),
                    static_cast<DWORD>(c.data.size()));
    std::string proxy;
    ReadSystemProxy(&proxy);
    EXPECT_EQ(proxy, c.expected) << c.what;
  }
  ClearProxySettings();
}

TEST(SystemProxyTest, SwitchSpelledDifferentlyDoesNotCount) {
  ClearProxySettings();
  DWORD one = 1;
  WriteUserBinary(kInternetSettingsKey, L"proxyenable", REG_DWORD, &one, sizeof(one));
  WriteUserString(kInternetSettingsKey, L"ProxyServer", L"127.0.0.1:3128");
  std::string proxy = "stale";
  ReadSystemProxy(&proxy);
  EXPECT_EQ(proxy, "");
  ClearProxySettings();
}

TEST(SystemProxyTest, MissingSettingsKeyGivesNoProxy) {
  ClearProxySettings();
  DeleteUserKey(kInternetSettingsKey);
  std::string proxy = "stale";
  ReadSystemProxy(&proxy);
  EXPECT_EQ(proxy, "");
  // Put the key back empty, as a fresh profile has it.
  WriteUserString(kInternetSettingsKey, L"ProxyServer", L"");
  DeleteUserValue(kInternetSettingsKey, L"ProxyServer");
}

}  // namespace
