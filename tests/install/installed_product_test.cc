#include "install/installed_product.h"

#include <windows.h>

#include <string>

#include "gtest/gtest.h"

namespace {

const std::wstring kEntry = std::wstring(install::kUninstallListKey) + L"\\KestrovaTestEntry";

// Stores "DisplayName" exactly as given: |bytes| bytes of |text|, with or without a terminator.
// Wine adds a missing terminator to string values here, so unterminated ones are stored as
// binary data, which the list is searched in just the same.
void SetDisplayName(const std::wstring& text, DWORD bytes, DWORD type) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kEntry.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, L"DisplayName", 0, type, reinterpret_cast<const BYTE*>(text.data()), bytes);
  RegCloseKey(key);
}

// Display names are read into 512 bytes. One that fills them without a terminator is still
// searched only within them; a longer one cannot be read and counts as not found; neither reads
// past the buffer.
TEST(InstalledProductTest, DisplayNamesAtAndPastTheBufferSize) {
  struct Case {
    std::wstring text;
    DWORD bytes;
    DWORD type;
    bool found;
  } cases[] = {
      {L"Kestrova \x6570\x636E\x6062\x590D", 0, REG_SZ, true},  // terminated (size below)
      {std::wstring(248, L'x') + L"Kestrova", 512, REG_BINARY, true},   // fills 512 bytes
      {std::wstring(249, L'x') + L"Kestrova", 514, REG_BINARY, false},  // too long to read
      {L"Other product", 0, REG_SZ, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    if (c.bytes == 0) c.bytes = static_cast<DWORD>((c.text.size() + 1) * sizeof(wchar_t));
    SetDisplayName(c.text, c.bytes, c.type);
    EXPECT_EQ(install::FindInUninstallList(0), c.found);
  }
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kEntry.c_str());
  EXPECT_FALSE(install::FindInUninstallList(0));
}

}  // namespace
