// The client side of the window inspector: talks to a process that was started with
// ZENDRIK_INSPECT=<socket path> and reads its answers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zendrik::inspect {

// A window or control as the process describes it. Texts are UTF-8.
struct Element {
    std::string kind;  // "window" or "control"
    std::string hwnd;
    std::string parent;
    std::string className;
    int id = 0;
    std::string text;
    bool visible = false;
    bool enabled = false;
    bool checked = false;
    int left = 0, top = 0, right = 0, bottom = 0;  // screen coordinates
    int selection = -1;
    std::vector<std::string> items;
};

struct Window {
    Element window;
    std::vector<Element> controls;
    // The control with `id` (first in template order), or null.
    const Element* control(int id) const;
};

// Sends one request line and returns the whole reply; nothing when the process did not answer
// within `timeoutMs` (it answers only while one of its threads pumps messages, and makes its
// socket at the first pump: a socket not there yet is waited for within the same time).
std::optional<std::string> request(const std::string& socketPath, std::string_view line, int timeoutMs = 5000);

// Parses the reply to "list" (lines up to "end"); false on a malformed reply.
bool parseList(std::string_view reply, std::vector<Window>& windows);

// `text` in double quotes with the reply's escapes (\" \\ \n \r \t): what parseList reads back, so
// a listed text stays on its line whatever it holds.
std::string quote(std::string_view text);

bool listWindows(const std::string& socketPath, std::vector<Window>& windows, int timeoutMs = 5000);
bool click(const std::string& socketPath, const std::string& hwnd, int timeoutMs = 5000);
bool pressKey(const std::string& socketPath, const std::string& hwnd, int virtualKey, int timeoutMs = 5000);
bool typeText(const std::string& socketPath, const std::string& hwnd, std::string_view text, int timeoutMs = 5000);
// Writes the window's picture as a PNG file.
bool savePicture(const std::string& socketPath, const std::string& hwnd, const std::string& file, int timeoutMs = 5000);

}  // namespace zendrik::inspect
