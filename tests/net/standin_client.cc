#include "tests/net/standin_client.h"

#include <winsock2.h>

#include <cstdlib>

#include <cjson/cJSON.h>
#include <curl/curl.h>

namespace {

// libcurl write callback: returning the full size * count tells curl every byte was taken; a
// smaller value would abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

std::string StringField(const cJSON* object, const char* name) {
  const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, name);
  // A missing or non-string field becomes an empty string, so a malformed record yields empty
  // fields rather than an error.
  return cJSON_IsString(item) ? item->valuestring : "";
}

bool SameNameIgnoringCase(const std::string& line, const std::string& name) {
  // The name must be followed directly by ':', so "Host: x" matches "host" but "Hosted: x" and a
  // bare "Host" do not; letter case is ignored.
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  return _strnicmp(line.c_str(), name.c_str(), name.size()) == 0;
}

WireRequest ParseRequest(const cJSON* item) {
  WireRequest request;
  request.method = StringField(item, "method");
  request.target = StringField(item, "target");
  request.path = StringField(item, "path");
  request.body_base64 = StringField(item, "body_b64");
  const cJSON* attempt = cJSON_GetObjectItemCaseSensitive(item, "attempt");
  request.attempt = cJSON_IsNumber(attempt) ? attempt->valueint : 0;
  const cJSON* line = nullptr;
  // With no header_lines array the loop runs zero times, and non-string entries are skipped.
  cJSON_ArrayForEach(line, cJSON_GetObjectItemCaseSensitive(item, "header_lines")) {
    if (cJSON_IsString(line)) request.header_lines.push_back(line->valuestring);
  }
  return request;
}

}  // namespace

// Returns the whole lines, name and value together, in the order sent, keeping duplicates.
std::vector<std::string> WireRequest::Lines(const std::string& name) const {
  std::vector<std::string> lines;
  for (const std::string& line : header_lines) {
    if (SameNameIgnoringCase(line, name)) lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> WireRequest::Names() const {
  std::vector<std::string> names;
  // A line with no ':' gives find npos, so the whole line becomes the name.
  for (const std::string& line : header_lines) names.push_back(line.substr(0, line.find(':')));
  return names;
}

StandinClient::StandinClient() {
  const char* port = getenv("KESTROVA_STANDIN_PORT");
  // atoi gives 0 for a non-numeric value, the same as an unset variable.
  if (port) port_ = atoi(port);
}

std::string StandinClient::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

long StandinClient::Call(const char* method, const std::string& path, const std::string& body,
                         std::string* answer) {
  CURL* curl = curl_easy_init();
  // Returning 0 makes an init failure look like any other transport failure to callers.
  if (!curl) return 0;
  std::string url = Url(path);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
  // An empty body sends no payload, so GET requests carry none.
  if (!body.empty()) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
  }
  // An empty proxy string makes libcurl connect directly even when proxy environment variables are
  // set.
  curl_easy_setopt(curl, CURLOPT_PROXY, "");  // tests set proxy variables of their own
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, answer);
  long status = 0;
  // status stays 0 when the transfer fails, so callers comparing against 200 treat it as a
  // refusal.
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

std::vector<WireRequest> StandinClient::Requests(const std::string& path) {
  std::string answer;
  // The path is appended unescaped.
  std::string query = path.empty() ? "" : "?path=" + path;
  std::vector<WireRequest> requests;
  if (Call("GET", "/__requests" + query, "", &answer) != 200) return requests;
  // On unparsable JSON root is null; the lookup then yields null, the loop does nothing and an
  // empty list is returned.
  cJSON* root = cJSON_Parse(answer.c_str());
  const cJSON* item = nullptr;
  cJSON_ArrayForEach(item, cJSON_GetObjectItemCaseSensitive(root, "requests")) {
    requests.push_back(ParseRequest(item));
  }
  cJSON_Delete(root);
  return requests;
}

// Binds to port 0 on loopback so the system assigns a free port, reads it back, then closes the
// socket, leaving nothing listening there; returns 0 if bind or getsockname fails.
int ClosedLoopbackPort() {
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int port = 0;
  int length = sizeof(address);
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  closesocket(s);
  WSACleanup();
  return port;
}
