#include "ui/core/skin_resource.h"

#include "ui/core/global_manager.h"

namespace ui {

bool OpenSkinArchiveFromResource(HMODULE module, WORD resource_id) {
  GlobalManager::CloseArchive();
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(resource_id), L"THEME");
  if (resource == nullptr) return false;
  HGLOBAL loaded = LoadResource(module, resource);
  DWORD size = SizeofResource(module, resource);
  // Resource memory stays mapped as long as the module is loaded: the archive reads it in place.
  const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr || size == 0) return false;
  return GlobalManager::OpenArchive(data, size);
}

std::wstring SkinFolderForDpi(UINT dpi) {
  if (dpi <= 100) return L"themes\\default";
  if (dpi <= 131) return L"themes\\default-hdpi";
  return L"themes\\default-xhdpi";
}

}  // namespace ui
