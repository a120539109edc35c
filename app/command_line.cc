#include "app/command_line.h"

#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

CommandLine& CommandLine::Get() {
  static CommandLine* table = new CommandLine();  // lives until the process ends
  return *table;
}

void CommandLine::Parse(const std::wstring& command_line) {
  raw_ = command_line;
  arguments_.clear();
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(command_line.c_str(), &count);
  if (argv == nullptr) return;
  for (int i = 0; i < count; ++i) {
    std::wstring argument = argv[i];
    if (argument.empty()) continue;
    std::wstring key, value;
    SplitArgument(argument, &key, &value);
    arguments_[key] = value;  // a later argument with the same key wins
  }
  GlobalFree(argv);
}

void CommandLine::SplitArgument(const std::wstring& argument, std::wstring* key_out,
                                std::wstring* value_out) {
  key_out->clear();
  value_out->clear();
  if (PathFileExistsW(argument.c_str())) {
    *key_out = L"path";
    *value_out = argument;
    return;
  }
  size_t colon = argument.find(L':');
  if (colon == std::wstring::npos) {
    *key_out = argument;
    return;
  }
  // A colon at index 0 or 1 (a drive letter such as C:) gives neither key nor value.
  if (colon < 2) return;
  *key_out = argument.substr(0, colon);
  *value_out = argument.substr(colon + 1);
}
