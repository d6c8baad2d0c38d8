// The OS seam of network ports: a bounded name lookup, a connect with a deadline, and a
// machine-wide lock per server port. Only this file and the network device include socket
// headers.
#pragma once

#include "platform/base.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace zendrik::comm {

struct NetFailure {
    DWORD error = ERROR_SUCCESS;
    std::string detail;
};

// Connects to host:port before `deadline`: the name lookup and each address in turn share the
// time. Returns a non-blocking, close-on-exec TCP socket with TCP_NODELAY, or -1 with
// `failure` set: WSAHOST_NOT_FOUND for a name that does not resolve, ERROR_CONNECTION_REFUSED
// for a closed port, ERROR_TIMEOUT when the time is up, the unreachable codes otherwise.
// `lockKey` receives the address (and port) connected to, the same for every spelling of it.
int connectTcp(const std::string& host, std::uint16_t port, std::chrono::steady_clock::time_point deadline,
               NetFailure& failure, std::string& lockKey);

// A lock on `key` for this machine, held until the descriptor is closed (also by the process
// ending): an abstract local socket bound to the key's name, so it needs no file and no folder
// and holds within one process too. -1 when another holder has it.
int lockNetworkPort(const std::string& key);

}  // namespace zendrik::comm
