#pragma once

#include <windows.h>

#include <string>

// What one copy of the test package does when run. It lives in a block appended to the package
// file, so one build serves every test: package_block.py rewrites the block.
//
// File layout: [program image][padding][block text][footer], the footer being the 8 bytes
// "KTPKGEND", the image size and the block size (both 32-bit little-endian). The block text is
// UTF-8 "key=value" lines; unknown keys are ignored and missing ones keep their defaults.
struct PackageBehaviour {
  enum class ConfigFile { kWithMacro, kWithoutMacro, kNone };

  DWORD delay_ms = 0;          // waited after installing, before exiting
  DWORD exit_code = 0;         // of a run that installs
  DWORD fail_runs = 0;         // the first this many runs install nothing and exit with fail_code
  DWORD fail_code = 1;
  DWORD product_stays_ms = 0;  // > 0: start the installed product, which stays running this long
  DWORD move_self = 0;         // 1: every run moves the package's own file aside (".moved")
  std::string channel = "default";  // UTF-8, the channel the config header names
  ConfigFile config = ConfigFile::kWithMacro;
};

// Reads the behaviour block at the end of the file; false when the file has none.
bool ReadPackageBehaviour(const std::wstring& path, PackageBehaviour* behaviour_out);

// Parses block text; false on a line that is not key=value or a value that is not understood.
bool ParsePackageBehaviour(const std::string& text, PackageBehaviour* behaviour_out);
