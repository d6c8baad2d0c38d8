// The inspector's socket and its requests: list windows and controls, click a control, type
// keys into a window, and take a window's picture as PNG.
#include "inspector/inspector.h"

#include "dialog/dialog_internal.h"
#include "manager/core.h"
#include "queue/pump_hook.h"
#include "platform/window/headless_desktop.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace zendrik::window {
namespace {

using namespace dialogs;

// Limits each wait for room in the client's socket, not the whole reply.
constexpr int kRequestTimeoutMs = 1000;
// Counts the bytes of the request line without its newline.
constexpr std::size_t kMaxRequest = 4096;
// A client that has connected but not yet sent its request waits here instead of holding the
// pumping thread: its bytes are taken as they come, and it is dropped when it stays silent.
constexpr auto kIdleClientLimit = std::chrono::seconds(2);
constexpr std::size_t kMaxWaitingClients = 8;

// Both descriptors stay -1 while inspection is off, and they are set together, so a valid fd
// implies a valid readiness.
struct Listener {
    int fd = -1;
    int readiness = -1;  // epoll over the socket and the waiting clients: what the waits poll
    std::string path;
};

// The line grows across pumps until its newline arrives. The time is that of the accept and is not
// renewed when bytes come in.
struct WaitingClient {
    int fd = -1;
    std::string line;
    std::chrono::steady_clock::time_point since;
};

// Binds the socket once, at the first pump: a stale socket of ours is replaced, anything
// else at the path leaves inspection off.
Listener& listener()
{
    // A function-local static, so threads that race here still run the setup once, and a later
    // change to the environment variable has no effect. Each early return hands back a Listener
    // with fd -1, which serveInspector takes as off.
    static Listener* instance = [] {
        auto* l = new Listener;
        const char* path = std::getenv("ZENDRIK_INSPECT");
        if (!path || !*path)
            return l;
        sockaddr_un address{};
        // The comparison leaves room for the closing zero; a path that does not fit turns
        // inspection off rather than being cut short.
        if (std::string_view(path).size() >= sizeof(address.sun_path))
            return l;
        struct stat existing {};
        // lstat does not follow links, so a symbolic link at the path is not taken for a socket,
        // even when it points to one.
        if (lstat(path, &existing) == 0) {
            if (!S_ISSOCK(existing.st_mode) || existing.st_uid != geteuid())
                return l;
            unlink(path);
        }
        // Non-blocking, so that the accept loop in serveInspector ends when no client is left
        // instead of stalling the message pump.
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return l;
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path);
        // The mode is set after bind rather than through the umask, which is the host
        // process's; until then the peer check below keeps other users out.
        const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        // The mode is set before listen, and a Unix socket refuses connections until it listens.
        if (!bound || chmod(path, 0600) != 0 || listen(fd, 4) != 0) {
            close(fd);
            return l;
        }
        // An epoll descriptor can itself be polled, so the waits need just one descriptor to learn
        // of both new connections and bytes from clients already accepted.
        const int readiness = epoll_create1(EPOLL_CLOEXEC);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        if (readiness < 0 || epoll_ctl(readiness, EPOLL_CTL_ADD, fd, &event) != 0) {
            if (readiness >= 0)
                close(readiness);
            close(fd);
            return l;
        }
        l->fd = fd;
        l->readiness = readiness;
        l->path = path;
        return l;
    }();
    return *instance;
}

// The kernel supplies the credentials, so they do not rest on anything the client sends. A failed
// query counts as another user.
bool samePeerUser(int fd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == geteuid();
}

// Waiting keeps the client for a later pump, Complete gets an answer, and Failed closes the
// connection without a reply.
enum class Reading { Complete, Waiting, Failed };

// Takes what the client has sent so far, without waiting for more.
Reading readAvailable(WaitingClient& client)
{
    char buffer[512];
    for (;;) {
        const ssize_t n = recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Reading::Waiting : Reading::Failed;
        // The client closed its side before sending a newline. A request without the newline is
        // not answered.
        if (n == 0)
            return Reading::Failed;
        const std::string_view bytes(buffer, static_cast<std::size_t>(n));
        const auto end = bytes.find('\n');
        // Without a newline, end is npos and the whole chunk is taken. Bytes after the newline are
        // dropped, since a connection carries one request.
        client.line.append(bytes.substr(0, end));
        if (client.line.size() > kMaxRequest)
            return Reading::Failed;
        if (end != std::string_view::npos)
            return Reading::Complete;
    }
}

// The client socket is non-blocking, so poll waits for room before each send, and a partial send
// goes round again with the rest. A timeout or an error leaves the reply cut short.
void writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, kRequestTimeoutMs) <= 0)
            return;
        // MSG_NOSIGNAL turns a client that has gone into an error return; without it SIGPIPE could
        // end the host process.
        const ssize_t n = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::string handleText(HWND hwnd)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(hwnd)));
    return buffer;
}

// Base 0 reads the 0x form that handleText writes, as well as decimal, and octal after a leading
// zero. The whole word must be a number: "0x1a2z" stops at the z and gives null.
HWND parseHandle(const std::string& text)
{
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
    HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
    return (end && *end == '\0' && IsWindow(hwnd)) ? hwnd : nullptr;
}

std::string rectText(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

std::string className(HWND hwnd)
{
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

// Whether a window's procedure may be called from here: messages to windows of other threads
// would wait for a thread that may be waiting for us.
bool ownedHere(HWND hwnd) { return GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId(); }

// Builds one line per window. A null parent marks a top-level window, which is listed with id 0
// and no parent field.
std::string describe(HWND hwnd, HWND parent)
{
    std::string line = parent ? "control" : "window";
    line += " hwnd=" + handleText(hwnd);
    if (parent)
        line += " parent=" + handleText(parent);
    line += " class=" + className(hwnd);
    // The cast to SHORT shows an id of 0xFFFF as -1.
    line += " id=" + std::to_string(parent ? static_cast<int>(static_cast<SHORT>(GetDlgCtrlID(hwnd))) : 0);
    line += std::string(" visible=") + (IsWindowVisible(hwnd) ? "1" : "0");
    line += std::string(" enabled=") + (IsWindowEnabled(hwnd) ? "1" : "0");
    line += " rect=" + rectText(hwnd);
    const std::string cls = className(hwnd);
    // The control messages below go only to windows of this thread. Other windows are described
    // without their check state, selection or items.
    if (ownedHere(hwnd)) {
        line += " text=" + inspector::quote(windowText(hwnd));
        if (cls == "BUTTON")
            line += std::string(" checked=") + (SendMessageA(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? "1" : "0");
        if (cls == "LISTBOX") {
            line += " selection=" + std::to_string(SendMessageA(hwnd, LB_GETCURSEL, 0, 0));
            const LRESULT count = SendMessageA(hwnd, LB_GETCOUNT, 0, 0);
            line += " items=" + std::to_string(count);
            for (LRESULT i = 0; i < count; ++i) {
                // One byte more than the length leaves room for the closing zero. An error such as
                // LB_ERR (-1) is clamped to 0, which still gives a buffer of one byte.
                std::string item(static_cast<std::size_t>(std::max<LRESULT>(0, SendMessageA(hwnd, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0))) + 1, '\0');
                const LRESULT n = SendMessageA(hwnd, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
                // Cuts the buffer to the length actually copied, which removes the closing zero;
                // an error leaves the item empty.
                item.resize(static_cast<std::size_t>(std::max<LRESULT>(0, n)));
                line += " item=" + inspector::quote(item);
            }
        }
    } else {
        line += " text=" + inspector::quote(windowText(hwnd));
    }
    return line + "\n";
}

// Copies the handles under the lock so that describe can send its messages without it.
// Message-only windows and those no longer alive are left out.
std::vector<HWND> topLevelWindows()
{
    std::vector<HWND> windows;
    Lock lock = lockState();
    for (Window* w : state().topLevels) {
        if (w->lifecycle == Lifecycle::Alive && !w->messageOnly)
            windows.push_back(w->handle);
    }
    return windows;
}

std::string listWindows()
{
    std::string reply;
    for (HWND top : topLevelWindows()) {
        // Describing an earlier window runs window procedures, which may have destroyed this one
        // since the handles were copied.
        if (!IsWindow(top))
            continue;
        reply += describe(top, nullptr);
        // Lists direct children; windows nested deeper do not appear.
        for (HWND child = GetWindow(top, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            reply += describe(child, top);
    }
    return reply + "end\n";
}

std::string click(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    HWND top = GetAncestor(hwnd, GA_ROOT);
    if (top)
        SetForegroundWindow(top);
    // The click is given as a screen point, the centre of the window: a rect of 10,40,30,60 is
    // clicked at 20,50. That is why its top-level window is brought to the foreground first.
    injectClick((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return "ok\n";
}

// Keys: "key <hwnd> <virtual key>" presses and releases one key; "text <hwnd> <chars>" types.
std::string keys(HWND hwnd, const inspector::Request& request)
{
    HWND top = GetAncestor(hwnd, GA_ROOT);
    if (top)
        SetForegroundWindow(top);
    if (request.verb == "key") {
        // Text that is not a number reads as 0 and is refused by the range check. Base 0 accepts
        // both 13 and 0x0D. answer has already checked that the second argument exists.
        const int key = static_cast<int>(std::strtol(request.arguments[1].c_str(), nullptr, 0));
        if (key <= 0 || key > 255)
            return "error bad key\n";
        injectKey(key, true);
        injectKey(key, false);
    } else {
        // parseRequest split the text at blanks, so it is joined again with single ones: two
        // blanks in a row in the request are typed as one.
        std::string text;
        for (std::size_t i = 1; i < request.arguments.size(); ++i)
            text += (i > 1 ? " " : "") + request.arguments[i];
        injectText(text);
    }
    return "ok\n";
}

// The picture travels in the reply ("png <size>" and the bytes), so the process writes no
// file where a client names one.
std::string picture(HWND hwnd)
{
    // The picture is of the whole top-level window, even when the request names a control in it.
    const Picture image = windowPicture(GetAncestor(hwnd, GA_ROOT) ? GetAncestor(hwnd, GA_ROOT) : hwnd);
    if (image.width == 0)
        return "error no picture\n";
    char temp[] = "/tmp/zendrik-inspect-XXXXXX";
    // Creates the file to reserve a unique name. The descriptor is closed at once because savePng
    // is given the path.
    const int fd = mkostemp(temp, O_CLOEXEC);
    if (fd < 0)
        return "error no temporary file\n";
    close(fd);
    std::string bytes;
    if (savePng(image, temp)) {
        if (FILE* file = std::fopen(temp, "rbe")) {
            char buffer[65536];
            std::size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                bytes.append(buffer, n);
            std::fclose(file);
        }
    }
    // Removed whether or not the picture was saved; bytes is still empty after a failure, which
    // gives the error below.
    unlink(temp);
    if (bytes.empty())
        return "error png\n";
    // The size comes first because the bytes may contain newlines, so the client cannot look for a
    // line end to find where they stop.
    return "png " + std::to_string(bytes.size()) + "\n" + bytes;
}

// Every verb but list needs a window, and that is checked before the verb itself: an unknown verb
// alone replies "error missing window". A key request with the wrong number of arguments falls
// through to "error unknown request".
std::string answer(const inspector::Request& request)
{
    if (request.verb == "list")
        return listWindows();
    if (request.arguments.empty())
        return "error missing window\n";
    HWND hwnd = parseHandle(request.arguments[0]);
    if (!hwnd)
        return "error no such window\n";
    if (request.verb == "click")
        return click(hwnd);
    if ((request.verb == "key" && request.arguments.size() == 2) || (request.verb == "text" && request.arguments.size() >= 2))
        return keys(hwnd, request);
    if (request.verb == "png")
        return picture(hwnd);
    return "error unknown request\n";
}

}  // namespace

// Opens the socket if this call comes before the first serveInspector.
int inspectorDescriptor() { return listener().readiness; }

void serveInspector()
{
    Listener& l = listener();
    if (l.fd < 0)
        return;
    // One thread serves at a time; another pumping thread leaves the clients to it.
    static std::mutex serving;
    // Shared by the pumping threads and touched only while the mutex above is held.
    static std::vector<WaitingClient> waiting;
    std::unique_lock lock(serving, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    const auto now = std::chrono::steady_clock::now();
    // Accepts until no connection is left. Each client also joins the epoll set, so that its bytes
    // wake a waiting pump.
    for (int fd; (fd = accept4(l.fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        if (!samePeerUser(fd) || epoll_ctl(l.readiness, EPOLL_CTL_ADD, fd, &event) != 0) {
            close(fd);
            continue;
        }
        // Clients are added at the back, so the front one has waited longest and makes room for
        // the newcomer.
        if (waiting.size() == kMaxWaitingClients) {
            close(waiting.front().fd);  // closing takes it out of the epoll set too
            waiting.erase(waiting.begin());
        }
        waiting.push_back(WaitingClient{fd, {}, now});
    }
    // Covers the clients accepted just above as well, so a request that has already arrived is
    // answered in the same call.
    for (auto it = waiting.begin(); it != waiting.end();) {
        const Reading reading = readAvailable(*it);
        // The age is checked only when a thread pumps, and after reading, so a request that is
        // complete by then is answered however old the connection is.
        if (reading == Reading::Waiting && now - it->since < kIdleClientLimit) {
            ++it;
            continue;
        }
        if (reading == Reading::Complete)
            writeAll(it->fd, answer(inspector::parseRequest(it->line)));
        close(it->fd);
        it = waiting.erase(it);
    }
}

namespace {

// The queue serves the inspector through its pump hook; it includes nothing of it.
constexpr PumpHook kInspectorHook { &serveInspector, &inspectorDescriptor };
// Runs during static initialisation and only registers the hook; the socket is opened when the
// hook is first called. The comma expression gives the variable a value, as setPumpHook needs an
// initialiser to run from.
[[maybe_unused]] const bool g_inspectorHooked = (setPumpHook(&kInspectorHook), true);

}  // namespace

namespace inspector {

// The first word is the verb and the rest are arguments: "key 0x10 13\r" gives "key" with "0x10"
// and "13". An empty line gives an empty verb.
Request parseRequest(std::string_view line)
{
    Request request;
    std::size_t i = 0;
    bool first = true;
    while (i < line.size()) {
        // A carriage return separates words like a blank does, so lines ending in CR LF leave none
        // in the last argument. Tabs stay part of a word.
        while (i < line.size() && (line[i] == ' ' || line[i] == '\r'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\r')
            ++i;
        // Trailing blanks leave start equal to i, and this test keeps them from adding an empty
        // argument.
        if (i > start) {
            std::string word(line.substr(start, i - start));
            if (first)
                request.verb = std::move(word);
            else
                request.arguments.push_back(std::move(word));
            first = false;
        }
    }
    return request;
}

std::string quote(std::string_view ansiText)
{
    std::string out = "\"";
    for (char c : ansiText) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            // char may be signed, and a byte such as 0xE9 would then be negative and pass for
            // ASCII.
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x80) {
                out += c;
            } else {
                WCHAR wide = 0;
                // Converts byte by byte, which suits a code page with one byte per character. In
                // Windows-1252, 0xE9 becomes U+00E9 and then C3 A9, and 0x80 becomes U+20AC and
                // then E2 82 AC, so four bytes of room are enough.
                MultiByteToWideChar(CP_ACP, 0, &c, 1, &wide, 1);
                char utf8[4] = {};
                const int n = WideCharToMultiByte(CP_UTF8, 0, &wide, 1, utf8, sizeof utf8, nullptr, nullptr);
                // A failed conversion gives 0, and the character is left out of the reply.
                out.append(utf8, static_cast<std::size_t>(std::max(n, 0)));
            }
        }
        }
    }
    return out + "\"";
}

}  // namespace inspector
}  // namespace zendrik::window
