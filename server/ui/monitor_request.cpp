#include "monitor_request.h"

#include "platform/base.h"

#include <cstdlib>
#include <string>

namespace zendrik::ui {

namespace {

std::string_view trimmed(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// 0..3 for "COM1".."COM4" in any case, else -1.
int portIndexOf(std::string_view name)
{
    if (name.size() != 4 || (name[0] | 0x20) != 'c' || (name[1] | 0x20) != 'o' || (name[2] | 0x20) != 'm')
        return -1;
    return name[3] >= '1' && name[3] <= '4' ? name[3] - '1' : -1;
}

}  // namespace

MonitorRequest parseMonitorRequest(std::string_view value)
{
    MonitorRequest request;
    value = trimmed(value);
    if (value.empty() || value == "0")
        return request;
    if (value == "1") {
        request.ports.set();
        return request;
    }
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        const std::string_view item = trimmed(value.substr(0, comma));
        value = comma == std::string_view::npos ? std::string_view {} : value.substr(comma + 1);
        const int index = portIndexOf(item);
        if (index >= 0)
            request.ports.set(static_cast<std::size_t>(index));
        else if (!item.empty())
            request.ignoredSomething = true;
    }
    return request;
}

bool monitorRequestedFor(int portIndex)
{
    const char* value = std::getenv("ZENDRIK_MONITOR");
    if (!value || portIndex < 0 || portIndex > 3)
        return false;
    const MonitorRequest request = parseMonitorRequest(value);
    if (request.ignoredSomething && base::tracing())
        base::trace("monitor", "ZENDRIK_MONITOR=\"%s\": only COM1..COM4, comma-separated, or 1 are understood", value);
    return request.ports.test(static_cast<std::size_t>(portIndex));
}

}  // namespace zendrik::ui
