/*
 * Builds inputs for the installer tests: fresh folders, copies of the built test package with a
 * behaviour block of the test's choosing, raw files, and removal of whole folders. WritePackage
 * reads the built package and keeps only its program image, whose size is recorded in a 16-byte
 * footer. It then appends the new behaviour block and a fresh footer holding the marker and two
 * 32-bit little-endian sizes.
 */
#include "tests/install/test_package_files.h"

#include <windows.h>
#include <shellapi.h>
#include <string.h>

#include "tests/ui/core/test_files.h"

namespace install_test {
namespace {

std::wstring Wide(const char* text) { return std::wstring(text, text + strlen(text)); }

void PutLittleEndian(uint32_t value, std::string* out) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint32_t GetLittleEndian(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  // Walks from the highest byte down, shifting each in, so bytes 01 02 03 04 give 0x04030201. Four
  // bytes must exist from |at| on.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

std::wstring FreshDir(const wchar_t* name) {
  std::wstring dir = ui::test::MakeTempDir(name);
  dir.pop_back();
  return dir;
}

bool WritePackage(const std::wstring& path, const std::string& behaviour) {
  // Footer: "KTPKGEND", the image size and the block size (32-bit little-endian).
  std::string built = ui::test::ReadFileBytes(Wide(KESTROVA_TEST_PACKAGE));
  // Anything shorter than a footer, or without the marker 16 bytes from the end, is not a built
  // package.
  if (built.size() < 16 || built.compare(built.size() - 16, 8, "KTPKGEND") != 0) return false;
  // The image size sits in the 4 bytes after the 8-byte marker. Cutting there drops the old
  // behaviour block and footer.
  std::string package = built.substr(0, GetLittleEndian(built, built.size() - 8));
  package += behaviour;
  package += "KTPKGEND";
  PutLittleEndian(static_cast<uint32_t>(package.size() - behaviour.size()), &package);
  PutLittleEndian(static_cast<uint32_t>(behaviour.size()), &package);
  return ui::test::WriteFileBytes(path, package);
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  return ui::test::WriteFileBytes(path, bytes);
}

std::wstring TestProductPath() { return Wide(KESTROVA_TEST_PRODUCT); }

std::string ReadText(const std::wstring& path) { return ui::test::ReadFileBytes(path); }

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void RemoveTree(const std::wstring& dir) {
  std::wstring from = dir + L'\0';  // the list ends with a second NUL
  SHFILEOPSTRUCTW operation = {};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  // These flags suppress confirmation, error dialogs and progress, so a test never waits on the
  // UI; the result is not checked.
  operation.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  SHFileOperationW(&operation);
}

}  // namespace install_test
