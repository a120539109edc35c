#pragma once

#include <windows.h>

#include <string>

namespace ui {

// The program carries its skins and language strings as a ZIP archive in resource 136 of
// type "THEME".
constexpr WORD kThemeResourceId = 136;

// Opens that resource of the module, in place, as the process's skin archive (replacing any
// open one). False when the resource is missing, cannot be loaded or is not a readable archive.
bool OpenSkinArchiveFromResource(HMODULE module, WORD resource_id = kThemeResourceId);

// The skin folder for a DPI: "themes\default" up to 100, "themes\default-hdpi" from 101 to
// 131, "themes\default-xhdpi" from 132.
std::wstring SkinFolderForDpi(UINT dpi);

}  // namespace ui
