#pragma once

#include <map>
#include <string>

// The process-wide argument table: the raw command line and its arguments split into key/value
// pairs. No behaviour of the installer depends on it; it is kept for diagnostics.
class CommandLine {
 public:
  static CommandLine& Get();

  // Replaces the table's contents with the parsed form of |command_line|.
  void Parse(const std::wstring& command_line);

  const std::wstring& raw() const { return raw_; }
  const std::map<std::wstring, std::wstring>& arguments() const { return arguments_; }

  // Splits one argument into its key and value.
  static void SplitArgument(const std::wstring& argument, std::wstring* key_out,
                            std::wstring* value_out);

 private:
  std::wstring raw_;
  std::map<std::wstring, std::wstring> arguments_;
};
