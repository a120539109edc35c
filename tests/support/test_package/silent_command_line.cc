#include "tests/support/test_package/silent_command_line.h"

bool ParseSilentInstall(const std::wstring& command_line, std::wstring* install_dir_out) {
  const std::wstring dir_switch = L" /D=";
  size_t dir_at = command_line.find(dir_switch);
  if (dir_at == std::wstring::npos) return false;
  // Only what stands before /D= can be a switch: the folder itself may hold " /S".
  const std::wstring switches = command_line.substr(0, dir_at) + L" ";
  if (switches.find(L" /S ") == std::wstring::npos) return false;
  *install_dir_out = command_line.substr(dir_at + dir_switch.size());
  return !install_dir_out->empty();
}
