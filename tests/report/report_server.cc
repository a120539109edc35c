#include "tests/report/report_server.h"

#include <cstdlib>
#include <cstring>

#include <cjson/cJSON.h>
#include <curl/curl.h>

namespace {

// libcurl write callback; returning the full byte count tells libcurl to keep receiving.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// A missing or non-string member reads as "".
std::string Field(const cJSON* object, const char* name) {
  const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, name);
  return cJSON_IsString(item) ? item->valuestring : "";
}

}  // namespace

bool ReceivedRequest::CameThroughProxy() const {
  for (const std::string& line : header_lines) {
    // Compares the first four characters without regard to case, so "via: 1.1 proxy" also counts.
    if (_strnicmp(line.c_str(), "Via:", 4) == 0) return true;
  }
  return false;
}

ReportServer::ReportServer() {
  const char* port = getenv("KESTROVA_STANDIN_PORT");
  // atoi gives 0 for text that is not a number, the same as a missing variable.
  if (port) port_ = atoi(port);
}

std::string ReportServer::Url(const std::string& path_and_query) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path_and_query;
}

long ReportServer::Call(const char* method, const std::string& path, std::string* answer) {
  CURL* curl = curl_easy_init();
  if (!curl) return 0;
  std::string url = Url(path);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
  curl_easy_setopt(curl, CURLOPT_PROXY, "");  // never through the proxy under test
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, answer);
  long status = 0;
  // The status stays 0 when the transfer itself fails, which no caller takes for success.
  if (curl_easy_perform(curl) == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  return status;
}

bool ReportServer::Reset() {
  std::string answer;
  return Call("POST", "/__reset", &answer) == 200;
}

std::vector<StoredReport> ReportServer::Reports() {
  std::string answer;
  std::vector<StoredReport> reports;
  if (Call("GET", "/__events?limit=1000", &answer) != 200) return reports;
  // When the answer does not parse, root is null, the lookup finds no list and the result stays
  // empty.
  cJSON* root = cJSON_Parse(answer.c_str());
  const cJSON* item = nullptr;
  cJSON_ArrayForEach(item, cJSON_GetObjectItemCaseSensitive(root, "events")) {
    StoredReport report;
    report.event_id = Field(item, "event_id");
    report.imei = Field(item, "imei");
    report.appver = Field(item, "appver");
    report.app_name = Field(item, "app_name");
    report.raw = Field(item, "raw");
    report.body = Field(item, "body");
    report.cookie = Field(item, "cookie");
    report.error = Field(item, "error");
    report.json_valid = cJSON_IsTrue(cJSON_GetObjectItemCaseSensitive(item, "json_valid"));
    reports.push_back(report);
  }
  cJSON_Delete(root);
  return reports;
}

std::vector<ReceivedRequest> ReportServer::Requests(const std::string& path) {
  std::string answer;
  std::vector<ReceivedRequest> requests;
  if (Call("GET", "/__requests?path=" + path, &answer) != 200) return requests;
  cJSON* root = cJSON_Parse(answer.c_str());
  const cJSON* item = nullptr;
  cJSON_ArrayForEach(item, cJSON_GetObjectItemCaseSensitive(root, "requests")) {
    ReceivedRequest request;
    request.target = Field(item, "target");
    const cJSON* line = nullptr;
    cJSON_ArrayForEach(line, cJSON_GetObjectItemCaseSensitive(item, "header_lines")) {
      // Entries that are not strings are skipped.
      if (cJSON_IsString(line)) request.header_lines.push_back(line->valuestring);
    }
    requests.push_back(request);
  }
  cJSON_Delete(root);
  return requests;
}
