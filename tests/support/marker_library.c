/* A library that leaves a trace when a process loads it: on attach it creates an empty file named
 * after the file it was loaded from (e.g. "msftedit.dll.loaded") in the folder that the environment
 * variable KESTROVA_MARKER_DIR names. Copied under the names of system libraries beside a program,
 * it shows which of them the program picked up from its own folder. */
#include <windows.h>

static void LeaveMarker(HINSTANCE instance) {
  wchar_t folder[MAX_PATH];
  wchar_t module[MAX_PATH];
  wchar_t marker[2 * MAX_PATH + 16];
  DWORD folder_length = GetEnvironmentVariableW(L"KESTROVA_MARKER_DIR", folder, MAX_PATH);
  DWORD module_length = GetModuleFileNameW(instance, module, MAX_PATH);
  if (folder_length == 0 || folder_length >= MAX_PATH) return;
  if (module_length == 0 || module_length >= MAX_PATH) return;
  const wchar_t* name = module;
  for (const wchar_t* c = module; *c; ++c) {
    if (*c == L'\\' || *c == L'/') name = c + 1;
  }
  lstrcpyW(marker, folder);
  lstrcatW(marker, L"\\");
  lstrcatW(marker, name);
  lstrcatW(marker, L".loaded");
  HANDLE file = CreateFileW(marker, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            NULL);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason == DLL_PROCESS_ATTACH) LeaveMarker(instance);
  return TRUE;
}
