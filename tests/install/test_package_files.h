#pragma once

#include <string>

// Copies of the built test package with a behaviour block of the test's choosing, and the
// product program that also stands in for the runtime installers.
namespace install_test {

// A folder name (no trailing backslash) made fresh below the temporary folder.
std::wstring FreshDir(const wchar_t* name);

// Writes the test package's program image to |path| followed by |behaviour| ("key=value" lines)
// and the block's footer. The package's size does not matter to the code that runs it.
bool WritePackage(const std::wstring& path, const std::string& behaviour);

bool WriteBytes(const std::wstring& path, const std::string& bytes);

// The test product program (it records its arguments in "NAME.args.txt" beside itself).
std::wstring TestProductPath();

// The text of a file, or "" when it cannot be read; whether a file or folder exists.
std::string ReadText(const std::wstring& path);
bool Exists(const std::wstring& path);

// Deletes a folder with everything in it.
void RemoveTree(const std::wstring& dir);

}  // namespace install_test
