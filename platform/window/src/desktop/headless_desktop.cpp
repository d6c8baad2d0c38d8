// The headless desktop: a 1024 x 768 screen in memory. Tests and the inspector read its
// pictures and feed it input, which then takes the same road as input from a display.
#include "desktop/presenter.h"
#include "model/display_scale.h"
#include "draw/surface.h"
#include "input/keyboard_layout.h"
#include "platform/window/headless_desktop.h"

#include <cstdint>
#include <mutex>
#include <sys/eventfd.h>
#include <unistd.h>

namespace zendrik::window {

namespace {

class HeadlessDesktop final : public Presenter {
public:
    HeadlessDesktop() { m_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }
    ~HeadlessDesktop() override { close(m_fd); }

    DesktopKind kind() const override { return DesktopKind::Headless; }
    // 1024 x 768 at 100 %: a screen of the same size at a higher scale has more pixels.
    SIZE screenSize() const override { return SIZE { scaledPixels(1024), scaledPixels(768) }; }
    int inputDescriptor() const override { return m_fd; }

    void takeInput(std::vector<RawInput>& out) override
    {
        std::lock_guard lock(m_mutex);
        // Every look at a queue comes here: with nothing injected there is nothing to clear.
        if (m_pending.empty())
            return;
        out.swap(m_pending);
        m_pending.clear();
        std::uint64_t value;
        ssize_t got = read(m_fd, &value, sizeof value);
        (void)got;  // nothing pending: EAGAIN
    }

    void inject(const RawInput& in)
    {
        std::lock_guard lock(m_mutex);
        m_pending.push_back(in);
        std::uint64_t one = 1;
        ssize_t written = write(m_fd, &one, sizeof one);
        (void)written;
    }

private:
    std::mutex m_mutex;
    std::vector<RawInput> m_pending;
    int m_fd = -1;
};

HeadlessDesktop* headless()
{
    Presenter* p = presenter();
    return p && p->kind() == DesktopKind::Headless ? static_cast<HeadlessDesktop*>(p) : nullptr;
}

void inject(RawInput in)
{
    in.time = GetTickCount();
    if (HeadlessDesktop* d = headless())
        d->inject(in);
}

}  // namespace

std::unique_ptr<Presenter> makeHeadlessDesktop()
{
    return std::make_unique<HeadlessDesktop>();
}

Picture screenPicture()
{
    Picture screen;
    if (!headless())
        return screen;
    SIZE size = headless()->screenSize();
    screen.width = size.cx;
    screen.height = size.cy;
    screen.pixels.assign(static_cast<std::size_t>(size.cx) * size.cy, pixelOf(GetSysColor(COLOR_BACKGROUND)));
    for (const ShownSurface& w : shownSurfaces()) {
        Picture p = w.surface->picture();
        for (int y = 0; y < p.height; ++y) {
            int sy = w.rect.top + y;
            if (sy < 0 || sy >= screen.height)
                continue;
            for (int x = 0; x < p.width; ++x) {
                int sx = w.rect.left + x;
                if (sx >= 0 && sx < screen.width)
                    screen.pixels[static_cast<std::size_t>(sy) * screen.width + sx] = p.at(x, y);
            }
        }
    }
    return screen;
}

Picture windowPicture(HWND hwnd)
{
    const ShownSurface w = shownSurface(hwnd);
    return w.surface ? w.surface->picture() : Picture {};
}

void injectMouseMove(int x, int y)
{
    RawInput in;
    in.kind = RawInput::Kind::MouseMove;
    in.pt = POINT { x, y };
    inject(in);
}

void injectMouseButton(int x, int y, MouseButton button, bool down)
{
    RawInput in;
    in.kind = RawInput::Kind::MouseButton;
    in.pt = POINT { x, y };
    in.button = button;
    in.down = down;
    inject(in);
}

void injectKey(int virtualKey, bool down, char character)
{
    RawInput in;
    in.kind = RawInput::Kind::Key;
    in.virtualKey = virtualKey;
    in.down = down;
    in.character = character;
    inject(in);
}

void injectText(const std::string& text)
{
    for (char c : text) {
        int vk = 0;
        bool shift = false;
        if (!keyOfCharacter(c, vk, shift))
            vk = 0xDF;  // a key of its own for characters the US layout lacks
        if (shift)
            injectKey(VK_SHIFT, true);
        injectKey(vk, true, c);
        injectKey(vk, false, c);
        if (shift)
            injectKey(VK_SHIFT, false);
    }
}

}  // namespace zendrik::window
