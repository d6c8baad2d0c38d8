#include "inspector_client.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zendrik::inspect {
namespace {

int remaining(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads `value` for `key=` from a line; quoted values are unescaped. Moves `pos` past it.
bool nextField(std::string_view line, std::size_t& pos, std::string& key, std::string& value)
{
    while (pos < line.size() && line[pos] == ' ')
        ++pos;
    if (pos >= line.size())
        return false;
    const std::size_t equals = line.find('=', pos);
    if (equals == std::string_view::npos)
        return false;
    key = std::string(line.substr(pos, equals - pos));
    pos = equals + 1;
    value.clear();
    if (pos < line.size() && line[pos] == '"') {
        ++pos;
        while (pos < line.size() && line[pos] != '"') {
            char c = line[pos++];
            if (c == '\\' && pos < line.size()) {
                const char e = line[pos++];
                c = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
            }
            value.push_back(c);
        }
        if (pos >= line.size())
            return false;
        ++pos;
    } else {
        const std::size_t end = line.find(' ', pos);
        value = std::string(line.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos));
        pos = end == std::string_view::npos ? line.size() : end;
    }
    return true;
}

bool parseElement(std::string_view line, Element& element)
{
    const std::size_t blank = line.find(' ');
    element.kind = std::string(line.substr(0, blank));
    if (element.kind != "window" && element.kind != "control")
        return false;
    std::size_t pos = blank == std::string_view::npos ? line.size() : blank;
    std::string key;
    std::string value;
    while (nextField(line, pos, key, value)) {
        if (key == "hwnd")
            element.hwnd = value;
        else if (key == "parent")
            element.parent = value;
        else if (key == "class")
            element.className = value;
        else if (key == "id")
            element.id = std::atoi(value.c_str());
        else if (key == "text")
            element.text = value;
        else if (key == "visible")
            element.visible = value == "1";
        else if (key == "enabled")
            element.enabled = value == "1";
        else if (key == "checked")
            element.checked = value == "1";
        else if (key == "selection")
            element.selection = std::atoi(value.c_str());
        else if (key == "item")
            element.items.push_back(value);
        else if (key == "rect")
            std::sscanf(value.c_str(), "%d,%d,%d,%d", &element.left, &element.top, &element.right, &element.bottom);
    }
    return pos >= line.size();
}

bool expectOk(const std::optional<std::string>& reply) { return reply && *reply == "ok\n"; }

}  // namespace

const Element* Window::control(int id) const
{
    for (const Element& c : controls) {
        if (c.id == id)
            return &c;
    }
    return nullptr;
}

std::optional<std::string> request(const std::string& socketPath, std::string_view line, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    sockaddr_un address{};
    if (socketPath.size() >= sizeof(address.sun_path))
        return std::nullopt;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", socketPath.c_str());
    std::optional<std::string> reply;
    // The process makes its socket at its first pump, which may come after it was started:
    // one not there yet, or a stale one still in its place, counts against the time-out too.
    bool connected = false;
    while (!(connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
           && (errno == ENOENT || errno == ECONNREFUSED) && remaining(deadline) > 0)
        poll(nullptr, 0, std::min(10, remaining(deadline)));
    if (connected) {
        const std::string text = std::string(line) + "\n";
        if (send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size())) {
            std::string data;
            for (;;) {
                pollfd p{fd, POLLIN, 0};
                if (poll(&p, 1, remaining(deadline)) <= 0)
                    break;
                char buffer[65536];
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n < 0)
                    break;
                if (n == 0) {
                    reply = std::move(data);
                    break;
                }
                data.append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    close(fd);
    return reply;
}

bool parseList(std::string_view reply, std::vector<Window>& windows)
{
    windows.clear();
    while (!reply.empty()) {
        const std::size_t end = reply.find('\n');
        if (end == std::string_view::npos)
            return false;
        const std::string_view line = reply.substr(0, end);
        reply.remove_prefix(end + 1);
        if (line == "end")
            return true;
        Element element;
        if (!parseElement(line, element))
            return false;
        if (element.kind == "window")
            windows.push_back(Window{std::move(element), {}});
        else if (!windows.empty())
            windows.back().controls.push_back(std::move(element));
        else
            return false;
    }
    return false;
}

std::string quote(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

bool listWindows(const std::string& socketPath, std::vector<Window>& windows, int timeoutMs)
{
    const std::optional<std::string> reply = request(socketPath, "list", timeoutMs);
    return reply && parseList(*reply, windows);
}

bool click(const std::string& socketPath, const std::string& hwnd, int timeoutMs)
{
    return expectOk(request(socketPath, "click " + hwnd, timeoutMs));
}

bool pressKey(const std::string& socketPath, const std::string& hwnd, int virtualKey, int timeoutMs)
{
    return expectOk(request(socketPath, "key " + hwnd + " " + std::to_string(virtualKey), timeoutMs));
}

bool typeText(const std::string& socketPath, const std::string& hwnd, std::string_view text, int timeoutMs)
{
    return expectOk(request(socketPath, "text " + hwnd + " " + std::string(text), timeoutMs));
}

bool savePicture(const std::string& socketPath, const std::string& hwnd, const std::string& file, int timeoutMs)
{
    const std::optional<std::string> reply = request(socketPath, "png " + hwnd, timeoutMs);
    if (!reply || reply->rfind("png ", 0) != 0)
        return false;
    const std::size_t header = reply->find('\n');
    if (header == std::string::npos)
        return false;
    const std::size_t size = std::strtoull(reply->c_str() + 4, nullptr, 10);
    if (reply->size() - header - 1 != size)
        return false;
    FILE* out = std::fopen(file.c_str(), "wbe");
    if (!out)
        return false;
    const bool written = std::fwrite(reply->data() + header + 1, 1, size, out) == size;
    return std::fclose(out) == 0 && written;
}

}  // namespace zendrik::inspect
