// `zendrik-ports test` for a port mapped to another machine: connect as the library does and,
// for RFC 2217, report what the server says about itself and its line, and whether it
// confirms that line when it is set again.
#pragma once

#include <cstdio>
#include <string>

namespace zendrik::ports {

int testNetworkPort(const std::string& name, const std::string& value, std::FILE* out, std::FILE* err);

}  // namespace zendrik::ports
