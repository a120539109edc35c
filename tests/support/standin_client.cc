#include "tests/support/standin_client.h"

#include <cstdlib>
#include <cstring>

#include <cjson/cJSON.h>
#include <curl/curl.h>

namespace {

// The libcurl write callback, with `user` set to the answer string through CURLOPT_WRITEDATA.
// Returning the full byte count tells curl that every byte was taken; returning less would abort
// the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

std::string StringField(const cJSON* object, const char* name) {
  const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, name);
  return cJSON_IsString(item) ? item->valuestring : "";
}

// A line matches when the character right after the name is ':' and the prefix matches with case
// ignored. For example, "Via" matches "via: 1.1 x" but not "Vias: x" (character 3 is 's'), "Via :
// x", or a bare "Via".
bool SameNameIgnoringCase(const std::string& line, const std::string& name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  return _strnicmp(line.c_str(), name.c_str(), name.size()) == 0;
}

// A text field of a JSON object and the member of T it goes to.
template <typename T>
struct TextField {
  const char* name;
  // A pointer to a string member, so one table of names can fill any struct through
  // ReadTextFields.
  std::string T::*member;
};

// Copies the text fields of `object` into *out; fields that are missing or not text stay empty.
template <typename T, size_t N>
void ReadTextFields(const cJSON* object, const TextField<T> (&fields)[N], T* out) {
  for (const TextField<T>& field : fields) out->*field.member = StringField(object, field.name);
}

WireRequest ParseRequest(const cJSON* item) {
  static const TextField<WireRequest> kFields[] = {
      {"method", &WireRequest::method},
      {"target", &WireRequest::target},
      {"path", &WireRequest::path},
      {"body_b64", &WireRequest::body_base64},
  };
  WireRequest request;
  ReadTextFields(item, kFields, &request);
  const cJSON* attempt = cJSON_GetObjectItemCaseSensitive(item, "attempt");
  // A missing or non-numeric "attempt" gives 0.
  request.attempt = cJSON_IsNumber(attempt) ? attempt->valueint : 0;
  const cJSON* line = nullptr;
  // cJSON_ArrayForEach does nothing for a null array, so a missing "header_lines" gives no lines.
  // Entries that are not strings are skipped.
  cJSON_ArrayForEach(line, cJSON_GetObjectItemCaseSensitive(item, "header_lines")) {
    if (cJSON_IsString(line)) request.header_lines.push_back(line->valuestring);
  }
  return request;
}

StoredReport ParseReport(const cJSON* item) {
  static const TextField<StoredReport> kFields[] = {
      {"event_id", &StoredReport::event_id}, {"imei", &StoredReport::imei},
      {"appver", &StoredReport::appver},     {"app_name", &StoredReport::app_name},
      {"raw", &StoredReport::raw},           {"body", &StoredReport::body},
      {"cookie", &StoredReport::cookie},     {"error", &StoredReport::error},
  };
  StoredReport report;
  ReadTextFields(item, kFields, &report);
  // cJSON_IsTrue accepts only a JSON true; a missing field, false, or a string "true" leaves
  // json_valid false.
  report.json_valid = cJSON_IsTrue(cJSON_GetObjectItemCaseSensitive(item, "json_valid"));
  return report;
}

// Parses a JSON answer and turns each element of its array `list` into a T. An answer that is
// not JSON, or has no such array, gives an empty list.
template <typename T>
std::vector<T> ParseList(const std::string& answer, const char* list,
                         T (*parse)(const cJSON*)) {
  std::vector<T> items;
  // On text that is not JSON, root is null. The lookup then gives null, the loop runs zero times,
  // and deleting null does nothing, so the result is an empty list.
  cJSON* root = cJSON_Parse(answer.c_str());
  const cJSON* item = nullptr;
  cJSON_ArrayForEach(item, cJSON_GetObjectItemCaseSensitive(root, list)) {
    items.push_back(parse(item));
  }
  cJSON_Delete(root);
  return items;
}

}  // namespace

std::vector<std::string> WireRequest::Lines(const std::string& name) const {
  std::vector<std::string> lines;
  for (const std::string& line : header_lines) {
    if (SameNameIgnoringCase(line, name)) lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> WireRequest::Names() const {
  std::vector<std::string> names;
  // A line without ':' gives find() == npos, so its whole text is used as the name.
  for (const std::string& line : header_lines) names.push_back(line.substr(0, line.find(':')));
  return names;
}

bool WireRequest::CameThroughProxy() const { return !Lines("Via").empty(); }

StandinClient::StandinClient() {
  // A non-numeric value makes atoi return 0, the same port as when the variable is missing.
  const char* port = getenv("KESTROVA_STANDIN_PORT");
  if (port) port_ = atoi(port);
}

std::string StandinClient::Url(const std::string& path_and_query) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path_and_query;
}

long StandinClient::Call(const char* method, const std::string& path, const std::string& body,
                         std::string* answer) {
  CURL* curl = curl_easy_init();
  if (!curl) return 0;
  std::string url = Url(path);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
  if (!body.empty()) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    // The explicit size keeps curl from measuring the body with strlen.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  // Never through a proxy: tests set proxy variables and system proxies of their own.
  curl_easy_setopt(curl, CURLOPT_PROXY, "");
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, answer);
  long status = 0;
  // status stays 0 when the transfer fails. Otherwise it holds whatever code the server sent,
  // including error codes.
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  return status;
}

bool StandinClient::AddFaults(const std::string& json) {
  std::string answer;
  return Call("POST", "/__faults", json, &answer) == 200;
}

bool StandinClient::Reset() {
  std::string answer;
  return Call("POST", "/__reset", "{}", &answer) == 200;
}

bool StandinClient::SetPackage(const std::string& linux_path) {
  std::string answer;
  return Call("POST", "/__package", "{\"file\": \"" + linux_path + "\"}", &answer) == 200;
}

bool StandinClient::SetRuntime(const std::string& linux_path) {
  std::string answer;
  return Call("POST", "/__runtime", "{\"file\": \"" + linux_path + "\"}", &answer) == 200;
}

std::vector<WireRequest> StandinClient::Requests(const std::string& path) {
  std::string answer;
  // An empty path adds no query, so the server is asked for every request it logged.
  std::string query = path.empty() ? "" : "?path=" + path;
  if (Call("GET", "/__requests" + query, "", &answer) != 200) return {};
  return ParseList(answer, "requests", ParseRequest);
}

std::vector<StoredReport> StandinClient::Reports() {
  std::string answer;
  if (Call("GET", "/__events?limit=1000", "", &answer) != 200) return {};
  return ParseList(answer, "events", ParseReport);
}
