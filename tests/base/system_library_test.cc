#include "base/system_library.h"

#include <stdlib.h>

#include <algorithm>
#include <cwctype>
#include <string>

#include <gtest/gtest.h>

#include "base/string_util.h"

namespace nbase {
namespace {

std::wstring Lower(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return text;
}

std::wstring ModulePath(HMODULE module) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(module, path, MAX_PATH);
  return Lower(path);
}

std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH] = {};
  GetSystemDirectoryW(folder, MAX_PATH);
  return Lower(folder);
}

// The tests' marker library copied under a system library's name into a folder of its own, which
// is put into the library search the way the program's own folder is. Undone on destruction.
class PlantedLibrary {
 public:
  explicit PlantedLibrary(const wchar_t* name) {
    const char* build = getenv("KESTROVA_BINARY_DIR");
    std::wstring source =
        L"Z:" + Utf8ToWide(build ? build : "") + L"\\tests\\support\\marker_library.dll";
    std::replace(source.begin(), source.end(), L'/', L'\\');
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"kestrova-planted-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder_.c_str(), nullptr);
    path_ = folder_ + L"\\" + name;
    copied_ = CopyFileW(source.c_str(), path_.c_str(), FALSE) != FALSE;
    SetDllDirectoryW(folder_.c_str());
  }
  ~PlantedLibrary() {
    SetDllDirectoryW(nullptr);
    DeleteFileW(path_.c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  bool copied() const { return copied_; }
  std::wstring path() const { return Lower(path_); }

 private:
  std::wstring folder_;
  std::wstring path_;
  bool copied_ = false;
};

TEST(SystemLibraryTest, LoadsTheSystemCopyWhenASearchedFolderHoldsAnother) {
  PlantedLibrary planted(L"dwmapi.dll");
  ASSERT_TRUE(planted.copied());
  // A bare name does pick up the planted copy, so the check below means something.
  HMODULE by_name = LoadLibraryW(L"dwmapi.dll");
  ASSERT_NE(by_name, nullptr);
  EXPECT_EQ(ModulePath(by_name), planted.path());
  FreeLibrary(by_name);

  HMODULE module = LoadSystemLibrary(L"dwmapi.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(ModulePath(module), SystemFolder() + L"\\dwmapi.dll");
}

TEST(SystemLibraryTest, RefusesNamesThatCarryAPath) {
  for (const wchar_t* name : {L"", L"..\\dwmapi.dll", L"sub/dwmapi.dll", L"C:dwmapi.dll",
                              L"C:\\windows\\system32\\dwmapi.dll"}) {
    SetLastError(0);
    EXPECT_EQ(LoadSystemLibrary(name), nullptr) << name;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << name;
  }
}

}  // namespace
}  // namespace nbase
