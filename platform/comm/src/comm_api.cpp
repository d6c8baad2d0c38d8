// The comm functions: argument checks, then the device behind the handle.
#include "device.h"
#include "network_device.h"
#include "open_failure.h"
#include "port_map.h"
#include "termios_device.h"

#include <atomic>
#include <typeinfo>

namespace zendrik::comm {
namespace {

// Every comm call goes through here, ClearCommError in every polling loop: the exact type is
// checked first, which costs far less than a cast through the class tree.
Device* deviceOf(HANDLE handle)
{
    base::KernelObject* object = base::objectOf(handle);
    if (!object)
        return nullptr;
    const std::type_info& type = typeid(*object);
    if (type == typeid(TermiosDevice))
        return static_cast<TermiosDevice*>(object);
    if (type == typeid(NetworkDevice))
        return static_cast<NetworkDevice*>(object);
    if (auto* other = dynamic_cast<Device*>(object))
        return other;  // a device of a test's source
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

BOOL invalidParameter()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

std::atomic<DeviceSource> g_deviceSource{nullptr};

HANDLE failOpen(DWORD error)
{
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

}  // namespace
}  // namespace zendrik::comm

namespace zendrik::comm {

void setDeviceSource(DeviceSource source)
{
    g_deviceSource.store(source, std::memory_order_release);
}

}  // namespace zendrik::comm

using namespace zendrik::comm;

namespace {

// Opens the device behind `path` (a device path or a network address), labelled `label`;
// `facts` describe a termios failure in the system's words.
std::unique_ptr<Device> openPath(const std::string& path, const std::string& label, OpenFailureFacts& facts)
{
    using namespace zendrik;
    if (const auto network = parseNetworkPort(path)) {
        NetFailure failure;
        auto device = NetworkDevice::open(*network, label, failure);
        if (!device)
            base::setLastErrorDetail(failure.error, label + ": " + failure.detail);
        return device;
    }
    DWORD error = ERROR_SUCCESS;
    facts.path = path;
    auto device = TermiosDevice::open(path, error, facts);
    if (!device) {
        completeOpenFailureFacts(facts);
        base::setLastErrorDetail(error, describeOpenFailure(facts));
    }
    return device;
}

}  // namespace

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, SECURITY_ATTRIBUTES*, DWORD creationDisposition,
                   DWORD, HANDLE)
{
    using namespace zendrik;
    if (!name)
        return failOpen(ERROR_INVALID_PARAMETER);
    const int number = comPortNumber(name);
    // Besides COM1..COM4 a device path or a network address opens directly, as a device
    // name does on the platform: a script that names its own port needs no map entry.
    const bool direct = number == 0 && (name[0] == '/' || parseNetworkPort(name));
    if (number == 0 && !direct) {
        base::setLastErrorDetailf(ERROR_FILE_NOT_FOUND, "\"%s\" names no port: only COM1..COM4 open", name);
        return failOpen(ERROR_FILE_NOT_FOUND);
    }
    if (creationDisposition != OPEN_EXISTING || (access & ~(GENERIC_READ | GENERIC_WRITE)))
        return failOpen(ERROR_INVALID_PARAMETER);

    DWORD error = ERROR_SUCCESS;
    std::unique_ptr<Device> device;
    std::string label;
    OpenFailureFacts facts;
    if (direct) {
        label = name;
        device = openPath(name, label, facts);
        if (!device)
            return INVALID_HANDLE_VALUE;
    } else {
        const std::string port = "COM" + std::to_string(number);
        const std::string path = portDevicePath(number);
        const DeviceSource source = g_deviceSource.load(std::memory_order_acquire);
        if (source && source(number, device, error)) {
            label = port + " (test device)";
        } else {
            label = port + " (" + path + ")";
            const auto entry = portMapEntry(number);
            // A device the program named itself owes nothing to the map: the detail leaves it out.
            facts.port = portDeviceOverridden(number) ? std::string() : port;
            facts.mapped = entry.has_value();
            device = openPath(path, label, facts);
            if (!device)
                return INVALID_HANDLE_VALUE;
        }
    }
    if (!device)
        return failOpen(error);
    if (base::tracing())
        base::trace("comm", "open %s", label.c_str());
    device->setLabel(std::move(label));
    return base::registerHandle(std::move(device));
}

BOOL SetCommMask(HANDLE file, DWORD mask)
{
    auto* device = deviceOf(file);
    return device ? device->setMask(mask) : FALSE;
}

BOOL GetCommMask(HANDLE file, DWORD* mask)
{
    auto* device = deviceOf(file);
    if (!device)
        return FALSE;
    return mask ? device->getMask(*mask) : invalidParameter();
}

BOOL SetupComm(HANDLE file, DWORD inQueue, DWORD outQueue)
{
    auto* device = deviceOf(file);
    return device ? device->setupQueues(inQueue, outQueue) : FALSE;
}

BOOL PurgeComm(HANDLE file, DWORD flags)
{
    auto* device = deviceOf(file);
    if (!device)
        return FALSE;
    constexpr DWORD all = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;
    return (flags & ~all) ? invalidParameter() : device->purge(flags);
}

BOOL SetCommTimeouts(HANDLE file, const COMMTIMEOUTS* timeouts)
{
    auto* device = deviceOf(file);
    if (!device)
        return FALSE;
    return timeouts ? device->setTimeouts(*timeouts) : invalidParameter();
}

BOOL GetCommTimeouts(HANDLE file, COMMTIMEOUTS* timeouts)
{
    auto* device = deviceOf(file);
    if (!device)
        return FALSE;
    return timeouts ? device->getTimeouts(*timeouts) : invalidParameter();
}

BOOL GetCommState(HANDLE file, DCB* dcb)
{
    auto* device = deviceOf(file);
    if (!device)
        return FALSE;
    return dcb ? device->getState(*dcb) : invalidParameter();
}

BOOL SetCommState(HANDLE file, const DCB* dcb)
{
    auto* device = deviceOf(file);
    if (!device)
        return FALSE;
    if (!dcb)
        return invalidParameter();
    if (!device->setState(*dcb)) {
        const DWORD error = GetLastError();
        // A device that knows why (a network server's answer) said so, naming its port; it
        // follows the settings, after the port named once.
        std::string reason = zendrik::base::lastErrorDetail();
        const std::string ownPort = device->label() + ": ";
        if (reason.rfind(ownPort, 0) == 0)
            reason.erase(0, ownPort.size());
        zendrik::base::setLastErrorDetailf(error,
                                           "%s: line settings %s: %u bit/s, %u data bits, parity %u, stop bits code %u, "
                                           "RTS control %u, DTR control %u%s%s",
                                           device->label().c_str(),
                                           error == ERROR_INVALID_PARAMETER ? "refused" : "not applied",
                                           static_cast<unsigned>(dcb->BaudRate), static_cast<unsigned>(dcb->ByteSize),
                                           static_cast<unsigned>(dcb->Parity), static_cast<unsigned>(dcb->StopBits),
                                           static_cast<unsigned>(dcb->fRtsControl),
                                           static_cast<unsigned>(dcb->fDtrControl), reason.empty() ? "" : "; ",
                                           reason.c_str());
        return FALSE;
    }
    if (zendrik::base::tracing())
        zendrik::base::trace("comm", "%s: %u bit/s, %u data bits, parity %u, stop bits code %u, CTS %s, "
                                     "XON/XOFF %s/%s, DTR control %u, RTS control %u",
                             device->label().c_str(), static_cast<unsigned>(dcb->BaudRate),
                             static_cast<unsigned>(dcb->ByteSize), static_cast<unsigned>(dcb->Parity),
                             static_cast<unsigned>(dcb->StopBits), dcb->fOutxCtsFlow ? "on" : "off",
                             dcb->fOutX ? "on" : "off", dcb->fInX ? "on" : "off",
                             static_cast<unsigned>(dcb->fDtrControl), static_cast<unsigned>(dcb->fRtsControl));
    return TRUE;
}

BOOL EscapeCommFunction(HANDLE file, DWORD function)
{
    auto* device = deviceOf(file);
    return device ? device->escape(function) : FALSE;
}

BOOL SetCommBreak(HANDLE file)
{
    return EscapeCommFunction(file, SETBREAK);
}

BOOL ClearCommBreak(HANDLE file)
{
    return EscapeCommFunction(file, CLRBREAK);
}

BOOL GetCommModemStatus(HANDLE file, DWORD* modemStatus)
{
    auto* device = deviceOf(file);
    if (!device)
        return FALSE;
    return modemStatus ? device->modemStatus(*modemStatus) : invalidParameter();
}

BOOL ClearCommError(HANDLE file, DWORD* errors, COMSTAT* status)
{
    auto* device = deviceOf(file);
    if (!device)
        return FALSE;
    DWORD errorBits = 0;
    COMSTAT state {};
    const BOOL result = device->clearError(errorBits, state);
    if (result && errors)
        *errors = errorBits;
    if (result && status)
        *status = state;
    return result;
}

namespace {

// Without an overlapped record a transfer is finished before the call returns.
template <typename Transfer>
BOOL transferSynchronously(Device& device, DWORD* count, OVERLAPPED* overlapped, Transfer transfer)
{
    DWORD done = 0;
    OVERLAPPED own {};
    OVERLAPPED& record = overlapped ? *overlapped : own;
    BOOL result = transfer(done, record);
    if (!result && !overlapped && GetLastError() == ERROR_IO_PENDING)
        result = device.overlappedResult(record, done, TRUE);
    if (count)
        *count = done;
    return result;
}

// Kept out of line: the transfer paths pay only the level test.
[[gnu::noinline, gnu::cold]] void traceTransfer(const Device& device, const char* what, const void* bytes, DWORD count)
{
    const std::string label = device.label() + " " + what;
    zendrik::base::traceBytes("comm", label.c_str(), bytes, count);
}

}  // namespace

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, DWORD* read, OVERLAPPED* overlapped)
{
    auto* device = deviceOf(file);
    if (!device)
        return FALSE;
    if (!buffer && count)
        return invalidParameter();
    return transferSynchronously(*device, read, overlapped, [&](DWORD& done, OVERLAPPED& record) {
        const BOOL result = device->read(buffer, count, done, record);
        if (result && done && zendrik::base::tracingData())
            traceTransfer(*device, "read", buffer, done);
        return result;
    });
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, DWORD* written, OVERLAPPED* overlapped)
{
    auto* device = deviceOf(file);
    if (!device)
        return FALSE;
    if (!buffer && count)
        return invalidParameter();
    if (count && zendrik::base::tracingData())
        traceTransfer(*device, "write", buffer, count);
    return transferSynchronously(*device, written, overlapped, [&](DWORD& done, OVERLAPPED& record) {
        return device->write(buffer, count, done, record);
    });
}

BOOL WaitCommEvent(HANDLE file, DWORD* events, OVERLAPPED* overlapped)
{
    auto* device = deviceOf(file);
    if (!device)
        return FALSE;
    return events ? device->waitEvent(*events, overlapped) : invalidParameter();
}

BOOL GetOverlappedResult(HANDLE file, OVERLAPPED* overlapped, DWORD* transferred, BOOL wait)
{
    auto* device = deviceOf(file);
    if (!device)
        return FALSE;
    if (!overlapped)
        return invalidParameter();
    DWORD done = 0;
    BOOL result = FALSE;
    if (!device->eventResult(*overlapped, done, wait, result))
        result = device->overlappedResult(*overlapped, done, wait);
    if (transferred)
        *transferred = done;
    return result;
}

std::optional<std::string> zendrik::comm::networkPortSignature(HANDLE handle)
{
    auto* object = base::objectOf(handle);
    auto* device = object && typeid(*object) == typeid(NetworkDevice) ? static_cast<NetworkDevice*>(object) : nullptr;
    if (!device || !device->speaksRfc2217())
        return std::nullopt;
    return device->signature();
}
