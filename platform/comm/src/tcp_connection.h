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

// Makes a silent host noticeable `timeoutSeconds` after it stopped answering: keep-alive
// probes while the link is idle, and retransmissions and window probes at least every quarter
// of that time while data waits (where the kernel lets the limit be set). No user time-out:
// this kernel applies it to window probes too, and would cut a link only held by flow control.
// True when the probe spacing could be capped, which makes every answer-awaiting state
// judgeable by linkSilence.
bool watchLink(int fd, unsigned timeoutSeconds);

// Milliseconds since the host last acknowledged anything, counted only while the kernel waits
// for it to (unacknowledged data; with `probesCount`, window or keep-alive probes too); 0 when
// it waits for nothing or the socket cannot say.
unsigned linkSilence(int fd, bool probesCount);

// A lock on `key` for this machine, held until the descriptor is closed (also by the process
// ending): an abstract local socket bound to the key's name, so it needs no file and no folder
// and holds within one process too. -1 when another holder has it.
int lockNetworkPort(const std::string& key);

}  // namespace zendrik::comm
