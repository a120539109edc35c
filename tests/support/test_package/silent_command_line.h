#pragma once

#include <string>

// Reads a silent-install command line the way the product's real package does: "/S" as a word of
// its own asks for a silent install, and " /D=" starts the install folder, which runs to the end
// of the line, unquoted, spaces included. The program's own path (quoted or not) may come first.
// Returns false unless both are there and the folder is not empty.
bool ParseSilentInstall(const std::wstring& command_line, std::wstring* install_dir_out);
