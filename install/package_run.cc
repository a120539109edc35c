/*
 * Runs the downloaded package. PackageCommandLine builds its silent-install command, and
 * RunPackage passes that to RunProcess up to kMaxPackageRuns times, closes the caller's lock
 * handle and deletes the package after a successful run. InstallFailureMessage turns the resulting
 * code into the text shown to the user.
 */
#include "install/package_run.h"

#include <shlwapi.h>

#include "base/string_printf.h"
#include "install/process_start.h"

namespace install {

std::wstring PackageCommandLine(const std::wstring& package_path, const std::wstring& install_dir) {
  return package_path + L" /S /D=" + install_dir;
}

int32_t RunPackage(const std::wstring& package_path, const std::wstring& install_dir,
                   HANDLE* package_lock) {
  int32_t exit_code = 0;
  // Only the last code is kept: a failed run followed by a success returns 0, and three failures
  // return the third code.
  for (int run = 1; run <= kMaxPackageRuns; ++run) {
    exit_code = RunProcess(package_path, PackageCommandLine(package_path, install_dir));
    // A package that removed its own file is not run again.
    if (exit_code == 0 || !::PathFileExistsW(package_path.c_str())) break;
  }
  if (package_lock != nullptr && *package_lock != INVALID_HANDLE_VALUE) {
    ::CloseHandle(*package_lock);
    *package_lock = INVALID_HANDLE_VALUE;
  }
  if (exit_code == 0) ::DeleteFileW(package_path.c_str());
  return exit_code;
}

std::wstring InstallFailureMessage(int32_t code) {
  // The cast lets the hex cases, which lie above INT32_MAX, match the negative int32_t they arrive
  // as; -1073741813 becomes 0xC000000B.
  switch (static_cast<uint32_t>(code)) {
    case 2:
      return L"文件丢失或被杀毒软件拦截，请关闭杀毒软件后重新尝试，或手动下载安装";
    case 193:
      return L"安装文件被破坏，请重新下载安装";
    case 216:
      return L"安装程序被系统阻止，请以管理员身份运行或关闭UAC";
    case 1392:
      return L"系统文件损坏，请运行系统文件检查器(sfc /scannow)后重试";
    case 0xC000000Bu:
      return L"系统权限不足，请以管理员身份运行";
    case 0xC000000Du:
      return L"数据无效，可能是文件损坏或系统兼容性问题";
    case 0xC0000012u:
      return L"系统资源不足，请关闭其他程序后重试";
    default:
      // The code is printed as signed, so a value above INT32_MAX shows as a negative number.
      return nbase::StringPrintf(L"运行安装包失败，错误码：%d，请下载离线包手动安装", code);
  }
}

}  // namespace install
