#pragma once

#include <string>
#include <vector>

// Test-side view of the stand-in logging service started next to the test program
// (server/with-standin.sh): the reports it stored and the requests it received. Talks to the
// server with a bare libcurl handle, never through the code under test.

// One stored report, as the service decoded it.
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

// One request as it arrived at the server.
struct ReceivedRequest {
  std::string target;
  std::vector<std::string> header_lines;

  // Whether a proxy forwarded it (proxies add a "Via" line).
  bool CameThroughProxy() const;
};

class ReportServer {
 public:
  // Reads the port from KESTROVA_STANDIN_PORT; port() is 0 when the variable is missing.
  ReportServer();

  int port() const { return port_; }
  std::string Url(const std::string& path_and_query) const;
  std::string WritelogUrl() const { return Url("/caller?c=site&a=writelog"); }

  // Clears stored reports, the request log and any faults.
  bool Reset();
  std::vector<StoredReport> Reports();
  std::vector<ReceivedRequest> Requests(const std::string& path);

 private:
  long Call(const char* method, const std::string& path, std::string* answer);

  int port_ = 0;
};
