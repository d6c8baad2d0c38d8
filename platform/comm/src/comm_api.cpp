// The comm functions: argument checks, then the device behind the handle.
#include "device.h"
#include "fake_device.h"
#include "termios_device.h"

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
    if (type == typeid(FakeDevice))
        return static_cast<FakeDevice*>(object);
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

BOOL invalidParameter()
{
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

HANDLE failOpen(DWORD error)
{
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

}  // namespace
}  // namespace zendrik::comm

using namespace zendrik::comm;

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD, SECURITY_ATTRIBUTES*, DWORD creationDisposition,
                   DWORD, HANDLE)
{
    if (!name)
        return failOpen(ERROR_INVALID_PARAMETER);
    const int number = comPortNumber(name);
    if (number == 0)
        return failOpen(ERROR_FILE_NOT_FOUND);
    if (creationDisposition != OPEN_EXISTING || (access & ~(GENERIC_READ | GENERIC_WRITE)))
        return failOpen(ERROR_INVALID_PARAMETER);

    DWORD error = ERROR_SUCCESS;
    std::unique_ptr<Device> device;
    if (auto fake = fakeRouteFor(number))
        device = FakeDevice::open(std::move(fake), error);
    else
        device = TermiosDevice::open(portDevicePath(number), error);
    if (!device)
        return failOpen(error);
    return zendrik::base::registerHandle(std::move(device));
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
    return dcb ? device->setState(*dcb) : invalidParameter();
}

BOOL EscapeCommFunction(HANDLE file, DWORD function)
{
    auto* device = deviceOf(file);
    return device ? device->escape(function) : FALSE;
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

}  // namespace

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, DWORD* read, OVERLAPPED* overlapped)
{
    auto* device = deviceOf(file);
    if (!device)
        return FALSE;
    if (!buffer && count)
        return invalidParameter();
    return transferSynchronously(*device, read, overlapped, [&](DWORD& done, OVERLAPPED& record) {
        return device->read(buffer, count, done, record);
    });
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, DWORD* written, OVERLAPPED* overlapped)
{
    auto* device = deviceOf(file);
    if (!device)
        return FALSE;
    if (!buffer && count)
        return invalidParameter();
    return transferSynchronously(*device, written, overlapped, [&](DWORD& done, OVERLAPPED& record) {
        return device->write(buffer, count, done, record);
    });
}

BOOL GetOverlappedResult(HANDLE file, OVERLAPPED* overlapped, DWORD* transferred, BOOL wait)
{
    auto* device = deviceOf(file);
    if (!device)
        return FALSE;
    if (!overlapped)
        return invalidParameter();
    DWORD done = 0;
    const BOOL result = device->overlappedResult(*overlapped, done, wait);
    if (transferred)
        *transferred = done;
    return result;
}
