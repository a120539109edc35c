#pragma once

#include <winsock2.h>

#include <atomic>
#include <thread>

// Stand-ins for broken proxies on 127.0.0.1.

// A port that refuses every connection: bound, never listening, held until destroyed, so no
// other program can take it meanwhile.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  int port() const { return port_; }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  int port_ = 0;
};

// A listener that accepts each connection and hangs up at once, counting the connections.
class HangUpProxy {
 public:
  HangUpProxy();
  ~HangUpProxy();
  int port() const { return port_; }
  int connections() const { return connections_.load(); }

 private:
  void AcceptLoop();

  SOCKET socket_ = INVALID_SOCKET;
  int port_ = 0;
  std::atomic<int> connections_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};
