#include "report/system_proxy.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct RegistryValue {
  std::string name;
  DWORD type = 0;
  std::string data;
};

// Every value of |key| with its name, type and data.
bool ReadAllValues(HKEY key, std::vector<RegistryValue>* values_out) {
  DWORD count = 0, longest_name = 0, longest_data = 0;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                       &longest_name, &longest_data, nullptr, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  std::vector<char> name(longest_name + 1);
  std::vector<BYTE> data(longest_data + 1);
  for (DWORD index = 0; index < count; ++index) {
    DWORD name_size = static_cast<DWORD>(name.size());
    DWORD data_size = static_cast<DWORD>(data.size());
    RegistryValue value;
    if (RegEnumValueA(key, index, name.data(), &name_size, nullptr, &value.type, data.data(),
                      &data_size) != ERROR_SUCCESS) {
      continue;  // changed under us or unreadable: skip it
    }
    value.name.assign(name.data(), name_size);
    value.data.assign(reinterpret_cast<const char*>(data.data()), data_size);
    values_out->push_back(value);
  }
  return true;
}

// Names are matched exactly: the settings are always written by Windows with this spelling.
const RegistryValue* FindValue(const std::vector<RegistryValue>& values, const char* name) {
  for (const RegistryValue& value : values) {
    if (value.name == name) return &value;
  }
  return nullptr;
}

// The HTTP entry of a per-protocol setting, or the setting itself.
std::string ReduceProxyServer(const std::string& raw) {
  size_t start = raw.find("http=");
  if (start == std::string::npos) return raw;
  start += 5;
  size_t end = raw.find(';', start);
  return raw.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

void ReadSystemProxy(std::string* out) {
  out->clear();
  HKEY key = nullptr;
  // Read access only: a request for full access fails for a restricted token, which would
  // hide a configured proxy as if there were none.
  if (RegOpenKeyExA(HKEY_CURRENT_USER,
                    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0, KEY_READ,
                    &key) != ERROR_SUCCESS) {
    OutputDebugStringA("Proxy open failed");
    return;
  }
  std::vector<RegistryValue> values;
  bool read = ReadAllValues(key, &values);
  RegCloseKey(key);
  if (!read) {
    OutputDebugStringA("Proxy query failed");
    return;
  }
  // The first four bytes of "ProxyEnable" as a number; a shorter value is padded with zeros.
  uint32_t enabled = 0;
  const RegistryValue* enable = FindValue(values, "ProxyEnable");
  if (enable) memcpy(&enabled, enable->data.data(), std::min<size_t>(enable->data.size(), 4));
  if (enabled == 0) {
    OutputDebugStringA("Proxy not Enabled");
    return;
  }
  const RegistryValue* server = FindValue(values, "ProxyServer");
  if (!server) return;
  // The stored text normally ends with its NUL; anything from the first NUL on is not text.
  std::string raw = server->data.substr(0, server->data.find('\0'));
  OutputDebugStringA(raw.c_str());
  *out = ReduceProxyServer(raw);
}
