#pragma once

#include <string>
#include <vector>

// Test-side access to the stand-in server started next to the test program
// (server/with-standin.sh): its address, fault scripting and the requests it received.
// Talks to the server with a bare libcurl handle, never through the client under test.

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
};

class StandinClient {
 public:
  // Reads the port from KESTROVA_STANDIN_PORT; port() is 0 when the variable is missing.
  StandinClient();

  int port() const { return port_; }
  std::string Url(const std::string& path) const;

  // Adds faults given as the JSON text of one fault object or a list of them; false if the
  // server refused them.
  bool AddFaults(const std::string& json);
  // Clears faults, the wire log and stored events.
  bool Reset();
  // The requests the server received, oldest first (only those of `path` if it is not empty).
  std::vector<WireRequest> Requests(const std::string& path = "");

 private:
  // Sends one request; returns the HTTP status (0 on a transport failure) and the body.
  long Call(const char* method, const std::string& path, const std::string& body,
            std::string* answer);

  int port_ = 0;
};

// A loopback port on which nothing listens (bound, then released).
int ClosedLoopbackPort();
