// Test tool: copies an executable and removes, garbles, truncates or replaces its skin archive
// resource (136, type "THEME"), so that tests can see how the program copes with a damaged
// download or a damaged skin; or gives the copy another channel (resource 138, type "CHANNEL":
// the name padded with spaces to 29 bytes), as another distribution of the program would carry.
//   resource_patch.exe IN OUT delete|garbage|truncate
//   resource_patch.exe IN OUT replace ARCHIVE
//   resource_patch.exe IN OUT channel NAME
// The copy is rebuilt from all of the original's resources (Wine's UpdateResource does not
// delete single entries), with the skin archive changed as asked.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Resource {
  std::wstring type;  // "#n" for numeric types and names, as MAKEINTRESOURCE would give
  std::wstring name;
  WORD language;
  std::vector<char> bytes;
};

std::wstring IdText(LPCWSTR id) {
  if (IS_INTRESOURCE(id)) return L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(id));
  return id;
}

LPCWSTR IdPointer(const std::wstring& text) {
  if (!text.empty() && text[0] == L'#') return MAKEINTRESOURCEW(_wtoi(text.c_str() + 1));
  return text.c_str();
}

BOOL CALLBACK AddLanguage(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language,
                          LONG_PTR out) {
  HRSRC info = FindResourceExW(module, type, name, language);
  const char* data = static_cast<const char*>(LockResource(LoadResource(module, info)));
  Resource resource{IdText(type), IdText(name), language, {}};
  if (data != nullptr) resource.bytes.assign(data, data + SizeofResource(module, info));
  reinterpret_cast<std::vector<Resource>*>(out)->push_back(resource);
  return TRUE;
}

BOOL CALLBACK AddName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR out) {
  EnumResourceLanguagesW(module, type, name, AddLanguage, out);
  return TRUE;
}

BOOL CALLBACK AddType(HMODULE module, LPWSTR type, LONG_PTR out) {
  EnumResourceNamesW(module, type, AddName, out);
  return TRUE;
}

bool ReadResources(const wchar_t* path, std::vector<Resource>* resources_out) {
  HMODULE module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return false;
  EnumResourceTypesW(module, AddType, reinterpret_cast<LONG_PTR>(resources_out));
  FreeLibrary(module);
  return !resources_out->empty();
}

bool ReadWholeFile(const wchar_t* path, std::vector<char>* bytes_out) {
  FILE* file = _wfopen(path, L"rb");
  if (file == nullptr) return false;
  char buffer[65536];
  size_t read;
  while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0) {
    bytes_out->insert(bytes_out->end(), buffer, buffer + read);
  }
  fclose(file);
  return !bytes_out->empty();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc >= 4 ? argv[3] : L"";
  const bool channel = mode == L"channel";
  if (argc != (mode == L"replace" || channel ? 5 : 4)) {
    fwprintf(stderr, L"usage: resource_patch IN OUT delete|garbage|truncate|replace ARCHIVE|"
                     L"channel NAME\n");
    return 2;
  }
  std::vector<char> replacement;
  if (mode == L"replace" && !ReadWholeFile(argv[4], &replacement)) return 9;
  if (channel) {
    for (const wchar_t* c = argv[4]; *c != L'\0'; ++c) replacement.push_back(static_cast<char>(*c));
    if (replacement.size() > 29) return 10;
    replacement.resize(29, ' ');
  }
  std::vector<Resource> resources;
  if (!ReadResources(argv[1], &resources)) return 3;
  if (!CopyFileW(argv[1], argv[2], FALSE)) return 4;
  HANDLE update = BeginUpdateResourceW(argv[2], TRUE);  // TRUE: start from no resources
  if (update == nullptr) return 5;

  bool found = false;
  for (Resource& resource : resources) {
    if (channel && resource.type == L"CHANNEL" && resource.name == L"#138") {
      found = true;
      resource.bytes = replacement;
    } else if (!channel && resource.type == L"THEME" && resource.name == L"#136") {
      found = true;
      if (mode == L"delete") continue;
      if (mode == L"replace") {
        resource.bytes = replacement;
      } else if (mode == L"truncate") {
        resource.bytes.resize(resource.bytes.size() / 2);  // loses the central directory
      } else {
        for (size_t i = 0; i < resource.bytes.size(); ++i) {
          resource.bytes[i] = static_cast<char>(i * 37 + 11);
        }
      }
    }
    if (!UpdateResourceW(update, IdPointer(resource.type), IdPointer(resource.name),
                         resource.language, resource.bytes.data(),
                         static_cast<DWORD>(resource.bytes.size()))) {
      EndUpdateResourceW(update, TRUE);
      return 6;
    }
  }
  if (!found) return 7;
  return EndUpdateResourceW(update, FALSE) ? 0 : 8;
}
