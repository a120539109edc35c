#pragma once

#include <windows.h>
#include <stdint.h>

#include <string>

// Running the downloaded package silently into the install folder, and what its exit code means.
namespace install {

inline constexpr int kMaxPackageRuns = 3;

// "PACKAGE /S /D=DIR": no quotes anywhere. The package reads its folder from the text after
// "/D=", which must come last and unquoted, so a folder with spaces stays as it is.
std::wstring PackageCommandLine(const std::wstring& package_path, const std::wstring& install_dir);

// Runs the package up to three times, until a run returns 0 or the file is gone, and returns
// the last exit code (or start error). |package_lock|, the handle that kept the file from being
// changed since its check, is closed once the last run has returned; after a successful run the
// package file is then deleted. The package is started by its full path as the program name, so
// a path with spaces can never start another program.
int32_t RunPackage(const std::wstring& package_path, const std::wstring& install_dir,
                   HANDLE* package_lock);

// The message the run-failure page shows for a package exit code or start error.
std::wstring InstallFailureMessage(int32_t code);

}  // namespace install
