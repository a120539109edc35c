#pragma once

#include <string>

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

// Appended to Program Files, or to a folder the user chooses.
inline constexpr wchar_t kProductFolder[] = L"\\Z7Kestrova";
inline constexpr wchar_t kStayMessage[] = L"数据恢复越早，恢复成功率越高！";
inline constexpr wchar_t kDiskWarningText[] =
    L"请勿将本程序安装到您需要恢复的磁盘，以免数据被覆盖！选择 \"确定\" 继续安装";
inline constexpr wchar_t kChooseFolderFirst[] = L"请选择安装路径以后继续安装";

// Where the skins and language strings live inside the skin archive.
inline constexpr wchar_t kResourceRoot[] = L"resources\\";
inline constexpr wchar_t kLanguageFolder[] = L"lang\\zh_CN";

// Replaces the single "%s" of |format| with the product name.
std::wstring FormatWithProductName(const wchar_t* format);
