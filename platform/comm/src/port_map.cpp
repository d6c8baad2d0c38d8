#include "platform/comm.h"

#include <array>
#include <optional>

namespace zendrik::comm {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

}  // namespace

int comPortNumber(std::string_view name)
{
    constexpr std::string_view kDevicePrefix = "\\\\.\\";
    if (name.substr(0, kDevicePrefix.size()) == kDevicePrefix)
        name.remove_prefix(kDevicePrefix.size());
    if (name.size() != 4 || !equalsIgnoringCase(name.substr(0, 3), "COM"))
        return 0;
    const char digit = name[3];
    return digit >= '1' && digit <= '4' ? digit - '0' : 0;
}

std::string portDevicePath(int number)
{
    const std::string key = "COM" + std::to_string(number);
    const std::string fallback = "/dev/ttyS" + std::to_string(number - 1);
    std::array<char, 4096> path {};
    GetPrivateProfileStringA("Ports", key.c_str(), fallback.c_str(), path.data(),
                             static_cast<DWORD>(path.size()), "ports.ini");
    return path[0] ? std::string(path.data()) : fallback;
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
        || (device && (device->empty() || device->front() != '/'
                       || !base::IniDocument::isStorableValue(*device)))) {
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
        },
        kSection, key);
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
