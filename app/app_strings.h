#pragma once

#include <string>

#include "build_config.h"

// The product's display name, filled into every text that names the product.
inline constexpr wchar_t kProductName[] = L"Kestrova";

inline constexpr wchar_t kInstanceMutexName[] = L"Z7KestrovaInstaller";
inline constexpr wchar_t kInstancePromptText[] =
    L"%s 安装程序已经在运行，请关闭后点击\"重试\"继续，或点击\"取消\"退出安装";
inline constexpr wchar_t kInstancePromptCaption[] = L"%s安装提示";
inline constexpr wchar_t kWindowTitle[] = L"%s 安装程序";
// Shown when the skin archive the program carries cannot be read: the download is damaged.
inline constexpr wchar_t kBrokenSkinText[] =
    L"%s 安装程序已损坏，无法读取界面资源。请重新下载安装程序后再试。";

inline constexpr wchar_t kStayMessage[] = L"数据恢复越早，恢复成功率越高！";
inline constexpr wchar_t kDiskWarningText[] =
    L"请勿将本程序安装到您需要恢复的磁盘，以免数据被覆盖！选择 \"确定\" 继续安装";
inline constexpr wchar_t kChooseFolderFirst[] = L"请选择安装路径以后继续安装";

// The service hosts of this build.
inline constexpr wchar_t kPackageHost[] = L"" KESTROVA_PACKAGE_HOST;
inline constexpr wchar_t kCdn1Host[] = L"" KESTROVA_CDN1_HOST;
inline constexpr wchar_t kCdn2Host[] = L"" KESTROVA_CDN2_HOST;
inline constexpr wchar_t kOfflinePageUrl[] = L"http://" KESTROVA_OFFLINE_HOST "/offline/disk.html";
inline constexpr wchar_t kAgreementPageUrl[] = L"http://" KESTROVA_AGREEMENT_HOST "/user-agreement/";

// Values of the application's own registry key (kAppInfoKey, under HKEY_CURRENT_USER).
inline constexpr wchar_t kInstallerChannelValue[] = L"InstallerChannel";
inline constexpr wchar_t kInstallerPathValue[] = L"InstallerPath";

inline constexpr wchar_t kChooseFolderTitle[] = L"请选择安装路径";
// The exit prompt on the failure pages.
inline constexpr wchar_t kExitPromptTitle[] = L"数据恢复越早，数据恢复成功率越高";
inline constexpr wchar_t kExitPromptText[] =
    L"建议尽快下载完整安装包安装 \"%s\" ，进行数据恢复! 确定退出吗？";
inline constexpr wchar_t kExitPromptYes[] = L"退出安装";
inline constexpr wchar_t kExitPromptNo[] = L"下载完整安装包";
// The leave-feedback page's reasons, by check box 1 to 5.
inline constexpr const wchar_t* kQuitReasons[] = {L"已安装", L"曾安装", L"下载错", L"不喜欢",
                                                  L"无理由"};

// Progress texts (tenths of a percent shown as "12.3").
inline constexpr wchar_t kConnectingText[] = L"正在连接下载服务器：%0.1f%%";
inline constexpr wchar_t kDownloadingText[] = L"正在下载，请不要关闭：%0.1f%%";
inline constexpr wchar_t kRetryDownloadingText[] = L"正在第%d次下载，请不要关闭：%0.1f%%";
inline constexpr wchar_t kInstallingText[] = L"下载完成，正在安装，请不要关闭：%0.1f%%";
inline constexpr wchar_t kDownloadErrorText[] = L"下载错误码：%d,请检查网络或者手动下载安装";
// The running-product question.
inline constexpr wchar_t kProductRunningText[] = L"应用程序 \"%s\" 正在运行，是否强制关闭？";
inline constexpr wchar_t kProductRunningTitle[] = L"提示";
inline constexpr wchar_t kRetryButton[] = L"重试";
inline constexpr wchar_t kForceCloseButton[] = L"强制关闭";

// Where the skins and language strings live inside the skin archive.
inline constexpr wchar_t kResourceRoot[] = L"resources\\";
inline constexpr wchar_t kLanguageFolder[] = L"lang\\zh_CN";

// Replaces the single "%s" of |format| with the product name.
std::wstring FormatWithProductName(const wchar_t* format);
