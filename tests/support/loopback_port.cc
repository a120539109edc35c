/*
 * Finds loopback TCP ports for tests. Binding to port 0 lets the system choose a free port, and
 * getsockname reads that port back. ClosedLoopbackPort then releases the socket at once.
 */
#include "tests/support/loopback_port.h"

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

int ClosedLoopbackPort() {
  int port = 0;
  // Closing the socket frees the port again, and WSACleanup balances the WSAStartup done in
  // BindLoopback.
  closesocket(BindLoopback(&port));
  WSACleanup();
  return port;
}
