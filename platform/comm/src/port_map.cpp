#include "port_map.h"

#include "platform/comm.h"

#include <array>
#include <mutex>
#include <optional>

namespace zendrik::comm {

int comPortNumber(std::string_view name)
{
    constexpr std::string_view kDevicePrefix = "\\\\.\\";
    if (name.substr(0, kDevicePrefix.size()) == kDevicePrefix)
        name.remove_prefix(kDevicePrefix.size());
    if (name.size() != 4 || !base::equalsIgnoringAsciiCase(name.substr(0, 3), "COM"))
        return 0;
    const char digit = name[3];
    return digit >= '1' && digit <= '4' ? digit - '0' : 0;
}

namespace {

std::mutex g_overrideMutex;
std::array<std::optional<std::string>, 4> g_overrides;

}  // namespace

bool overridePortDevice(int number, std::optional<std::string> device)
{
    if (number < 1 || number > 4
        || (device && (device->empty() || device->front() != '/') && !parseNetworkPort(*device))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::lock_guard lock(g_overrideMutex);
    g_overrides[static_cast<std::size_t>(number - 1)] = std::move(device);
    return true;
}

bool portDeviceOverridden(int number)
{
    if (number < 1 || number > 4)
        return false;
    std::lock_guard lock(g_overrideMutex);
    return g_overrides[static_cast<std::size_t>(number - 1)].has_value();
}

std::string portDevicePath(int number)
{
    if (number >= 1 && number <= 4) {
        std::lock_guard lock(g_overrideMutex);
        if (const auto& device = g_overrides[static_cast<std::size_t>(number - 1)])
            return *device;
    }
    return portMapEntry(number).value_or("/dev/ttyS" + std::to_string(number - 1));
}

namespace {

constexpr std::string_view kSection = "Ports";

std::string portKey(int number)
{
    return "COM" + std::to_string(number);
}

base::IniStore portStore()
{
    return base::IniStore(base::profilePath("ports.ini"));
}

std::optional<std::string> entryOf(const base::IniDocument& document, int number)
{
    auto value = document.value(kSection, portKey(number));
    if (value && value->empty())
        return std::nullopt;
    return value;
}

// expected null: change whatever is there.
bool changeEntry(int number, const std::optional<std::string_view>* expected,
                 std::optional<std::string_view> device)
{
    // A relative path would name a different device in every current directory.
    if (number < 1 || number > 4
        || (device && ((device->empty() || device->front() != '/') && !parseNetworkPort(*device)))
        || (device && !base::IniDocument::isStorableValue(*device))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::string key = portKey(number);
    bool matched = true;
    const bool done = portStore().update(
        [&](base::IniDocument& document) {
            if (expected) {
                const auto current = entryOf(document, number);
                matched = current.has_value() == expected->has_value() && (!current || *current == **expected);
                if (!matched)
                    return false;
            }
            if (device)
                return document.setValue(kSection, key, *device);
            document.removeKey(kSection, key);
            return true;
        });
    if (done && !matched) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    return done;
}

}  // namespace

std::optional<std::string> portMapEntry(int number)
{
    if (number < 1 || number > 4)
        return std::nullopt;
    auto document = portStore().load();
    return document ? entryOf(*document, number) : std::nullopt;
}

bool setPortMapEntry(int number, std::optional<std::string_view> device)
{
    return changeEntry(number, nullptr, device);
}

bool replacePortMapEntry(int number, std::optional<std::string_view> expected,
                         std::optional<std::string_view> device)
{
    return changeEntry(number, &expected, device);
}

}  // namespace zendrik::comm
