#pragma once

#include <winsock2.h>

// Loopback sockets for tests that need a port where nothing (or something broken) answers.

// A TCP socket bound to a free port on 127.0.0.1, not yet listening; its port goes to *port_out
// (left alone if binding fails). Starts Winsock for the caller, who closes the socket and calls
// WSACleanup once done.
SOCKET BindLoopback(int* port_out);

// A loopback port on which nothing listens (bound, then released).
int ClosedLoopbackPort();
