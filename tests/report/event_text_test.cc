/*
 * Checks the text forms of a report: the data object, the event envelope with the identity fields,
 * the "log=" Base64 body and the report URL with its test override. The envelope test writes a
 * known identifier to the registry and resets the info caches so that the envelope picks it up,
 * then removes the keys again.
 */
#include "report/event_report.h"

#include <gtest/gtest.h>

#include "build_config.h"
#include "report/system_info.h"
#include "tests/report/report_test_util.h"

namespace {

// Keys sort by UTF-16 code unit, so 'D' (0x44) precedes 'F' (0x46) and any upper-case letter
// precedes 's' or 'p'; values, quotes and backslashes included, are copied as they are.
TEST(DataObjectTest, KeysInCodeUnitOrderValuesVerbatim) {
  const struct {
    const char* what;
    EventData data;
    const wchar_t* text;
  } cases[] = {
      {"empty map", {}, L"{}"},
      {"one entry", {{L"result", L"success"}}, L"{\"result\":\"success\"}"},
      {"Dpi before FirstStart", {{L"FirstStart", L"true"}, {L"Dpi", L"96"}},
       L"{\"Dpi\":\"96\",\"FirstStart\":\"true\"}"},
      {"upper case before lower case",
       {{L"proxy", L"\x6709\x4EE3\x7406"}, {L"Scale", L"125"}, {L"Dpi", L"120"}},
       L"{\"Dpi\":\"120\",\"Scale\":\"125\",\"proxy\":\"\x6709\x4EE3\x7406\"}"},
      {"nothing escaped", {{L"cmd", L"\"C:\\a b\\c.exe\" /S"}},
       L"{\"cmd\":\"\"C:\\a b\\c.exe\" /S\"}"},
      {"empty key and value", {{L"", L""}}, L"{\"\":\"\"}"},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildDataObject(c.data), c.text) << c.what;
}

TEST(EventTextTest, EnvelopeCarriesIdentityAndData) {
  DeleteUserKey(kLegacyAppKey);
  WriteUserString(kAppInfoKey, kUniqueIdValue, L"00112233445566778899AABBCCDDEEFF");
  // The identifier is cached per process, so the cache is reset to make the new registry value
  // count.
  ResetSystemInfoCachesForTesting();

  EXPECT_EQ(BuildEventText(L"AuthPath", {{L"result", L"failed"}}),
            L"{\"eventId\":\"AuthPath\",\"imei\":\"00112233445566778899AABBCCDDEEFF\","
            L"\"appver\":\"7.65535.300.12\",\"appName\":\"KestrovaInstaller\","
            L"\"data\":{\"result\":\"failed\"}}");
  // An empty map still sends the data member.
  EXPECT_EQ(BuildEventText(L"Empty", {}),
            L"{\"eventId\":\"Empty\",\"imei\":\"00112233445566778899AABBCCDDEEFF\","
            L"\"appver\":\"7.65535.300.12\",\"appName\":\"KestrovaInstaller\",\"data\":{}}");

  // Removes both keys and the cache so later tests start without this identifier.
  DeleteUserKey(kAppInfoKey);
  DeleteUserKey(kLegacyAppKey);
  ResetSystemInfoCachesForTesting();
}

// The body is "log=" plus standard Base64 of the UTF-8 text: "a" is one byte and gets two '=',
// U+00E9 is two UTF-8 bytes and gets one.
TEST(ReportBodyTest, Utf8InStandardBase64Unescaped) {
  const struct {
    const char* what;
    const wchar_t* text;
    const char* body;
  } cases[] = {
      {"1 byte: two padding characters", L"a", "log=YQ=="},
      {"2 bytes: one padding character", L"\x00E9", "log=w6k="},
      {"3 bytes: no padding", L"abc", "log=YWJj"},
      {"'+' stays as it is", L"?>>", "log=Pz4+"},
      {"'/' stays as it is", L"???", "log=Pz8/"},
      {"Chinese text as UTF-8", L"\x6709\x4EE3\x7406", "log=5pyJ5Luj55CG"},
      {"empty text", L"", "log="},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildReportBody(c.text), c.body) << c.what;
}

// Setting an empty URL restores the built-in one.
TEST(ReportUrlTest, LogHostByDefaultAndOverridable) {
  const std::string kBuiltIn = "http://" KESTROVA_LOG_HOST "/caller?c=site&a=writelog";
  EXPECT_EQ(GetReportUrl(), kBuiltIn);
  SetReportUrlForTesting("http://127.0.0.1:1/caller?c=site&a=writelog");
  EXPECT_EQ(GetReportUrl(), "http://127.0.0.1:1/caller?c=site&a=writelog");
  SetReportUrlForTesting("");
  EXPECT_EQ(GetReportUrl(), kBuiltIn);
}

}  // namespace
