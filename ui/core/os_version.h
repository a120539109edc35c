#pragma once

#include <windows.h>

namespace ui {

// An optional system function looked up by name in an already loaded system DLL; null when the
// system lacks it.
template <typename Function>
Function GetSystemFunction(const wchar_t* module_name, const char* function_name) {
  HMODULE module = GetModuleHandleW(module_name);
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, function_name)));
}

// The running system's version from RtlGetVersion (looked up at run time), which, unlike
// GetVersionEx, is not shimmed by the compatibility layer.
bool IsWindowsVersionOrLater(unsigned long major, unsigned long minor);
inline bool IsWindowsVistaOrLater() { return IsWindowsVersionOrLater(6, 0); }
inline bool IsWindows8OrLater() { return IsWindowsVersionOrLater(6, 2); }

}  // namespace ui
