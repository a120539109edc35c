#pragma once

#include <string>
#include <vector>

// Test-side access to the stand-in server started next to the test program
// (server/with-standin.sh): its address, fault scripting, the requests it received and the
// reports it stored. Talks to the server with a bare libcurl handle, never through the code
// under test.

// One request as the server received it.
struct WireRequest {
  std::string method;
  std::string target;  // as on the request line: "/path?query", or an absolute URL via a proxy
  std::string path;
  int attempt = 0;     // how many requests of this path the server had seen, this one included
  std::vector<std::string> header_lines;  // "Name: value", in arrival order
  std::string body_base64;

  // The header lines of one name (compared without regard to case).
  std::vector<std::string> Lines(const std::string& name) const;
  // The names of all header lines, in arrival order.
  std::vector<std::string> Names() const;
  // Whether a proxy forwarded it (proxies add a "Via" line).
  bool CameThroughProxy() const;
};

// One stored report, as the logging service decoded it.
struct StoredReport {
  std::string event_id;
  std::string imei;
  std::string appver;
  std::string app_name;
  std::string raw;     // the decoded event text
  std::string body;    // the request body as received
  std::string cookie;  // the request's Cookie line(s)
  std::string error;   // why it could not be decoded, if so
  bool json_valid = false;
};

class StandinClient {
 public:
  // Reads the port from KESTROVA_STANDIN_PORT; port() is 0 when the variable is missing.
  StandinClient();

  int port() const { return port_; }
  std::string Url(const std::string& path_and_query) const;
  // Where the logging service takes reports.
  std::string WritelogUrl() const { return Url("/caller?c=site&a=writelog"); }

  // Adds faults given as the JSON text of one fault object or a list of them; false if the
  // server refused them.
  bool AddFaults(const std::string& json);
  // Clears faults, the wire log and stored reports.
  bool Reset();
  // Serves that file (a path on the server's machine) on the package and CDN paths.
  bool SetPackage(const std::string& linux_path);
  // Serves that file on both runtime installer paths.
  bool SetRuntime(const std::string& linux_path);
  // The requests the server received, oldest first (only those of `path` if it is not empty).
  std::vector<WireRequest> Requests(const std::string& path = "");
  // The reports the logging service stored, oldest first.
  std::vector<StoredReport> Reports();

 private:
  // Sends one request; returns the HTTP status (0 on a transport failure) and the body.
  long Call(const char* method, const std::string& path, const std::string& body,
            std::string* answer);

  int port_ = 0;
};
