#pragma once

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

// Where the package is downloaded to and installed, and the preparations around running it.
namespace install {

inline constexpr wchar_t kPackageFileName[] = L"KestrovaInstaller.exe";
inline constexpr wchar_t kProductExecutable[] = L"Kestrova.exe";
// Appended to Program Files, or to a folder the user chooses.
inline constexpr wchar_t kProductFolder[] = L"\\Z7Kestrova";
inline constexpr wchar_t kDownloadFolderName[] = L"orvsoft";
inline constexpr wchar_t kChannelFileName[] = L"\\z7kestrova.config.h";
inline constexpr char kChannelMacro[] = "Z7KESTROVA_RECOVER_CHANNEL";
// A download folder needs this much free space on its drive (about 403.5 MiB).
inline constexpr uint64_t kMinimumFreeBytes = 423116800;
inline constexpr size_t kMaxDownloadDirLength = 200;

// Free bytes of the drive named like "C:"; false when the system cannot tell. Tests stand in
// their own answer: Wine cannot fake a disk.
using FreeSpaceQuery = std::function<bool(const std::wstring& drive, uint64_t* free_bytes)>;
bool SystemFreeSpace(const std::wstring& drive, uint64_t* free_bytes);

// The install folder inside a folder the user chose: "D:\\" gives "D:\\Z7Kestrova", "D:\\Apps"
// gives "D:\\Apps\\Z7Kestrova" (one trailing backslash is dropped).
std::wstring InstallDirInFolder(const std::wstring& folder);

// The Program Files folder for 32-bit programs, or "" when none can be found.
std::wstring DefaultProgramFilesDir();

// The folders a package may be downloaded to, in the order they are tried: the temporary
// folder, the desktop, the roaming application data, the installer's own folder, then the root
// of every drive; each but the desktop with "orvsoft" appended.
std::vector<std::wstring> DownloadDirCandidates();

// Whether |dir| can take the package: at most 200 characters, a directory (made when missing),
// enough free space, and a package file name in it that can be created and deleted, which is
// stored in |package_path|.
bool TryDownloadDir(const std::wstring& dir, std::wstring* package_path,
                    const FreeSpaceQuery& free_space = SystemFreeSpace);

// The first candidate that TryDownloadDir accepts; |download_dir| stays empty when none does,
// and |package_path| then holds the last name tried.
void ChooseDownloadDir(std::wstring* download_dir, std::wstring* package_path,
                       const FreeSpaceQuery& free_space = SystemFreeSpace);

// The package file name in |download_dir| without a file yet ("KestrovaInstaller.exe",
// "1KestrovaInstaller.exe", ... up to 29); the last one when all exist.
std::wstring NextFreePackagePath(const std::wstring& download_dir);

// How many running processes have exactly this executable name (case matters); with
// |terminate| each of them is ended. A process that cannot be opened still counts.
int CountProcesses(const std::wstring& name, bool terminate);

// Rewrites the product's channel header in |install_dir|: everything up to the first
// occurrence of the channel macro stays, then two spaces, the quoted channel, a blank line and
// "#endif". A missing, unreadable or macro-less file is left alone. Returns true when written.
bool WriteChannelFile(const std::wstring& install_dir, const std::wstring& channel);

}  // namespace install
