/*
 * Two loopback peers for proxy tests: RefusingPort holds a bound socket that never listens, and
 * HangUpProxy listens while its thread accepts and closes each connection.
 */
#include "tests/report/loopback_peers.h"

#include "tests/support/loopback_port.h"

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
    // The 50 ms wait lets the loop see stop_ soon after the destructor sets it.
    if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
    SOCKET peer = accept(socket_, nullptr, nullptr);
    if (peer == INVALID_SOCKET) continue;
    ++connections_;
    closesocket(peer);
  }
}
