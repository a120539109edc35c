#pragma once

#include <windows.h>

#include <string>

// Finding an installation of the product made earlier, by this installer or another way.
namespace install {

inline constexpr wchar_t kUninstallListKey[] =
    L"SoftWare\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr wchar_t kProductDisplayName[] = L"Kestrova";

// Whether |folder| holds the product program "Kestrova.exe".
bool HasProductProgram(const std::wstring& folder);

// Whether a subkey of the system's Uninstall list has a "DisplayName" containing "Kestrova".
// |extra_access| is added to KEY_READ, to choose the registry view (KEY_WOW64_64KEY).
bool FindInUninstallList(REGSAM extra_access);

}  // namespace install
