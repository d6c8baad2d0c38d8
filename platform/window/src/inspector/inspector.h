// The window inspector's serving side. Off unless the process started with ZENDRIK_INSPECT
// naming a socket path; then a Unix socket (0600, peers of the same user only) answers one
// request per connection, inside the message functions of whichever thread pumps.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zendrik::window {

// Serves the requests that are waiting, if inspection is on. The queue calls it through its
// pump hook, without the state lock.
void serveInspector();
// Readable while a client waits; -1 when inspection is off. Waits add it to their poll.
int inspectorDescriptor();

namespace inspector {

// One request line: a verb and its arguments, separated by blanks.
struct Request {
    std::string verb;
    std::vector<std::string> arguments;
};
Request parseRequest(std::string_view line);

// Text quoted for the reply: \" \\ \n \r \t escaped, other bytes as they are (Windows-1252
// text arrives as UTF-8).
std::string quote(std::string_view ansiText);

}  // namespace inspector
}  // namespace zendrik::window
