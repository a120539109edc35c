#pragma once

#include <string>

// The HTTP proxy of the user's Internet settings ("host:port"), or empty when no proxy is
// enabled or the settings cannot be read. A per-protocol setting ("http=a:1;https=b:2") is
// reduced to its HTTP entry; any other setting is returned as it is.
void ReadSystemProxy(std::string* out);
