/*
 * Tests choosing the skin folder for a DPI and opening the skin archive stored as a THEME resource
 * of a module. Once an archive is open, the global manager reads entries from it, and a failed
 * open turns archive use off again.
 */
#include "ui/core/skin_resource.h"

#include <gtest/gtest.h>

#include "ui/core/dpi_manager.h"
#include "ui/core/global_manager.h"

namespace ui {
namespace {

TEST(SkinResourceTest, SkinFolderFollowsTheDpi) {
  // Up to 100 DPI gives the default folder, 101 to 131 gives hdpi, and 132 and above gives xhdpi.
  const std::pair<UINT, const wchar_t*> cases[] = {
      {72, L"themes\\default"},         {96, L"themes\\default"},
      {100, L"themes\\default"},        {101, L"themes\\default-hdpi"},
      {120, L"themes\\default-hdpi"},   {131, L"themes\\default-hdpi"},
      {132, L"themes\\default-xhdpi"},  {144, L"themes\\default-xhdpi"},
      {192, L"themes\\default-xhdpi"},
  };
  for (const auto& c : cases) EXPECT_EQ(SkinFolderForDpi(c.first), c.second) << c.first;
  // The test prefix is set to 96 DPI.
  EXPECT_EQ(DpiManager::GetSystemDpi(), 96u);
}

// This program carries the real skin archive as THEME 136 and garbage as THEME 137.
TEST(SkinResourceTest, OpensTheThemeResourceOfAModule) {
  // Without an id argument the module's default THEME resource is opened.
  ASSERT_TRUE(OpenSkinArchiveFromResource(GetModuleHandleW(nullptr)));
  EXPECT_TRUE(GlobalManager::IsUseArchive());
  std::vector<unsigned char> data;
  EXPECT_TRUE(GlobalManager::ReadArchiveEntry(L"resources\\lang\\zh_CN\\gdstrings.ini", &data));
  EXPECT_TRUE(GlobalManager::ReadArchiveEntry(L"resources\\themes\\default\\global.xml", &data));

  // A failed open after a successful one leaves IsUseArchive false, so the archive opened earlier
  // is no longer used.
  EXPECT_FALSE(OpenSkinArchiveFromResource(GetModuleHandleW(nullptr), 137));
  EXPECT_FALSE(GlobalManager::IsUseArchive());
  // kernel32 has no such resource, so the open fails there too.
  EXPECT_FALSE(OpenSkinArchiveFromResource(GetModuleHandleW(L"kernel32.dll")));
  EXPECT_FALSE(GlobalManager::IsUseArchive());
}

}  // namespace
}  // namespace ui
