// The serial devices of this machine: device nodes, /dev/serial/by-id names, mapped ports.
#include "platform/comm.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <string_view>
#include <sys/stat.h>

namespace zendrik::comm {

namespace {

// A name belongs to a family only when decimal digits alone follow the prefix, so "ttyS0" passes.
constexpr std::string_view kFamilies[] = { "ttyS", "ttyUSB", "ttyACM" };

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The name must be longer than the prefix, which rules out a bare "ttyS". The digits test rules
// out names that merely begin alike: "ttySAC0" starts with "ttyS", but "AC0" is not all digits.
bool isSerialNodeName(std::string_view name)
{
    for (std::string_view family : kFamilies) {
        if (name.size() > family.size() && name.substr(0, family.size()) == family
            && std::all_of(name.begin() + static_cast<std::ptrdiff_t>(family.size()), name.end(), isDigit))
            return true;
    }
    return false;
}

// A folder that cannot be opened gives an empty list, so a machine without /dev/serial/by-id just
// contributes no names.
std::vector<std::string> directoryNames(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(std::move(name));
        }
        closedir(dir);
    }
    return names;
}

// The serial core gives each ttyS node a "type"; 0 means no UART was found behind it.
bool hasNoUart(const std::string& path)
{
    const std::string_view prefix = "/dev/ttyS";
    if (path.compare(0, prefix.size(), prefix) != 0)
        return false;
    // Dropping the five characters of "/dev/" leaves the node name. A type that cannot be read
    // counts as having a UART, because the result needs both a successful read and a 0.
    std::ifstream type("/sys/class/tty/" + path.substr(5) + "/type");
    int value = -1;
    return type >> value && value == 0;
}

// The network form is tested first, since such a path names no file and stat would call it
// missing.
SerialDevice::State stateOf(const std::string& path)
{
    if (parseNetworkPort(path))
        return SerialDevice::State::Network;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return SerialDevice::State::Missing;
    if (!S_ISCHR(info.st_mode))
        return SerialDevice::State::NotADevice;
    return hasNoUart(path) ? SerialDevice::State::NoUart : SerialDevice::State::Present;
}

}  // namespace

const char* stateName(SerialDevice::State state)
{
    switch (state) {
    case SerialDevice::State::Present: return "present";
    case SerialDevice::State::NoUart: return "no-uart";
    case SerialDevice::State::NotADevice: return "not-a-device";
    case SerialDevice::State::Missing: return "missing";
    case SerialDevice::State::Network: return "network";
    }
    return "?";
}

// Compares runs of digits by their value and everything else by character, so "ttyS2" comes before
// "ttyS10". Runs of any length work because they are never converted to integers. Names differing
// only in leading zeros, such as "ttyS1" and "ttyS01", are equivalent: neither is less.
bool naturalLess(const std::string& a, const std::string& b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const std::size_t startA = i;
            const std::size_t startB = j;
            while (i < a.size() && isDigit(a[i]))
                ++i;
            while (j < b.size() && isDigit(b[j]))
                ++j;
            // Compare without leading zeros: first by length, then digit by digit.
            std::string_view runA(a.data() + startA, i - startA);
            std::string_view runB(b.data() + startB, j - startB);
            // For a run of zeros the search returns npos, which min cuts to the run's length: "00"
            // becomes empty and equals "0".
            runA.remove_prefix(std::min(runA.find_first_not_of('0'), runA.size()));
            runB.remove_prefix(std::min(runB.find_first_not_of('0'), runB.size()));
            if (runA.size() != runB.size())
                return runA.size() < runB.size();
            if (runA != runB)
                return runA < runB;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // At least one name is used up here, so the one with nothing left is less: "ttyS" before
    // "ttyS1".
    return a.size() - i < b.size() - j;
}

std::vector<SerialDevice> serialInventory()
{
    std::map<std::string, SerialDevice> devices;
    // Finds or creates the entry for a path, so the three sources below add to one device instead
    // of listing it twice.
    auto entry = [&](const std::string& path) -> SerialDevice& {
        auto& device = devices[path];
        device.path = path;
        return device;
    };
    for (const auto& name : directoryNames("/dev")) {
        if (isSerialNodeName(name))
            entry("/dev/" + name);
    }
    const std::string byId = "/dev/serial/by-id";
    for (const auto& name : directoryNames(byId))
        entry(base::resolvedPath(byId + "/" + name)).byIdNames.push_back(byId + "/" + name);
    for (int number = 1; number <= 4; ++number) {
        const std::string path = portDevicePath(number);
        // A network port is no file path and stays as written. A mapped port gets an entry even if
        // its device was not found in /dev; stateOf then tells what is there.
        entry(parseNetworkPort(path) ? path : base::resolvedPath(path)).ports.push_back(number);
    }

    std::vector<SerialDevice> result;
    for (auto& [path, device] : devices) {
        device.state = stateOf(path);
        if (device.state == SerialDevice::State::Present)
            device.usb = usbDetails("/sys", path.substr(path.rfind('/') + 1));
        std::sort(device.byIdNames.begin(), device.byIdNames.end());
        result.push_back(std::move(device));
    }
    // The map ordered paths character by character, with ttyS10 before ttyS2, so they are sorted
    // again by number.
    std::sort(result.begin(), result.end(),
              [](const SerialDevice& a, const SerialDevice& b) { return naturalLess(a.path, b.path); });
    return result;
}

}  // namespace zendrik::comm
