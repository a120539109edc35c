/*
 * Redirects an import by rewriting the running executable's import address table. Redirect first
 * looks up the function's real address in the loaded DLL. FindImportSlot then walks the main
 * module's import descriptors for that DLL and finds the table entry holding that address. That
 * entry is overwritten after its page has been made writable for the moment.
 */
#include "tests/app/probe_imports.h"

#include <windows.h>

#include <cstring>

namespace probe {
namespace {

// The slot of this module's import address table that holds |function| of |dll|.
void** FindImportSlot(const char* dll, void* function) {
  auto* base = reinterpret_cast<BYTE*>(::GetModuleHandleW(nullptr));
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  auto* descriptor = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
  // The descriptor list ends at an entry with no name and each thunk list at a null slot; DLL
  // names are compared ignoring case.
  for (; descriptor->Name != 0; ++descriptor) {
    if (_stricmp(reinterpret_cast<char*>(base + descriptor->Name), dll) != 0) continue;
    auto* slot = reinterpret_cast<void**>(base + descriptor->FirstThunk);
    for (; *slot != nullptr; ++slot) {
      if (*slot == function) return slot;
    }
  }
  return nullptr;
}

}  // namespace

void* Redirect(const wchar_t* dll_name, const char* dll, const char* function,
               void* replacement) {
  void* original =
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(dll_name), function));
  void** slot = FindImportSlot(dll, original);
  if (slot == nullptr) return nullptr;
  DWORD old_protection;
  ::VirtualProtect(slot, sizeof(*slot), PAGE_READWRITE, &old_protection);
  *slot = replacement;
  ::VirtualProtect(slot, sizeof(*slot), old_protection, &old_protection);
  return original;
}

}  // namespace probe
