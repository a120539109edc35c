#include "tests/report/loopback_peers.h"

namespace {

// A TCP socket bound to a free loopback port; the port goes to *port_out.
SOCKET BindLoopback(int* port_out) {
  WSADATA wsa;
  WSAStartup(MAKEWORD(2, 2), &wsa);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof(address);
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    *port_out = ntohs(address.sin_port);
  }
  return s;
}

}  // namespace

RefusingPort::RefusingPort() { socket_ = BindLoopback(&port_); }

RefusingPort::~RefusingPort() {
  closesocket(socket_);
  WSACleanup();
}

HangUpProxy::HangUpProxy() {
  socket_ = BindLoopback(&port_);
  listen(socket_, 16);
  thread_ = std::thread([this] { AcceptLoop(); });
}

HangUpProxy::~HangUpProxy() {
  stop_ = true;
  thread_.join();
  closesocket(socket_);
  WSACleanup();
}

void HangUpProxy::AcceptLoop() {
  while (!stop_) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_, &readable);
    timeval wait = {0, 50 * 1000};
    if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
    SOCKET peer = accept(socket_, nullptr, nullptr);
    if (peer == INVALID_SOCKET) continue;
    ++connections_;
    closesocket(peer);
  }
}
