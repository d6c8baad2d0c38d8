// platform/comm: the serial-port operations with their Windows meaning on Linux. "COM1".."COM4"
// map to device paths through ports.ini in the configuration folder; a device is a termios
// line opened exclusively and made raw, or a scripted fake that tests route a COM name to.
//
// Error contract: every function returns BOOL (CreateFileA a handle) and sets the calling
// thread's last-error code on failure (Windows numbering); nothing throws. Handles are closed
// with CloseHandle of platform/base.
#pragma once

#include "platform/comm/export.h"

#include "platform/base.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Opening a port.
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;  // FILE_ATTRIBUTE_NORMAL comes from platform/base.h

// Opens "COM1".."COM4" (also spelt "\\.\COM1"; case does not matter) for reading and writing,
// exclusively, as a raw line. Only OPEN_EXISTING is accepted. A port that is held elsewhere
// fails with ERROR_ACCESS_DENIED; a name that is no port, or a mapped path that does not
// exist, with ERROR_FILE_NOT_FOUND.
ZCOMM_API HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES* attributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);

// ---------------------------------------------------------------------------------------------
// Overlapped I/O. A transfer that is not complete when ReadFile/WriteFile return fails with
// ERROR_IO_PENDING and is finished by GetOverlappedResult.
struct OVERLAPPED {
    std::uintptr_t Internal;      // status of the transfer (0 when done, else an error code)
    std::uintptr_t InternalHigh;  // bytes transferred
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;  // manual-reset event, signalled when the transfer is done; may be null
};
using LPOVERLAPPED = OVERLAPPED*;

ZCOMM_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, DWORD* read, OVERLAPPED* overlapped);
ZCOMM_API BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, DWORD* written, OVERLAPPED* overlapped);
ZCOMM_API BOOL GetOverlappedResult(HANDLE file, OVERLAPPED* overlapped, DWORD* transferred, BOOL wait);

// ---------------------------------------------------------------------------------------------
// Events, queues, purge, time-outs, modem lines, error state.
constexpr DWORD EV_RXCHAR = 0x0001;
constexpr DWORD EV_RXFLAG = 0x0002;
constexpr DWORD EV_TXEMPTY = 0x0004;
constexpr DWORD EV_CTS = 0x0008;
constexpr DWORD EV_DSR = 0x0010;
constexpr DWORD EV_RLSD = 0x0020;
constexpr DWORD EV_BREAK = 0x0040;
constexpr DWORD EV_ERR = 0x0080;
constexpr DWORD EV_RING = 0x0100;

constexpr DWORD PURGE_TXABORT = 0x0001;
constexpr DWORD PURGE_RXABORT = 0x0002;
constexpr DWORD PURGE_TXCLEAR = 0x0004;
constexpr DWORD PURGE_RXCLEAR = 0x0008;

constexpr DWORD SETXOFF = 1;
constexpr DWORD SETXON = 2;
constexpr DWORD SETRTS = 3;
constexpr DWORD CLRRTS = 4;
constexpr DWORD SETDTR = 5;
constexpr DWORD CLRDTR = 6;
constexpr DWORD SETBREAK = 8;
constexpr DWORD CLRBREAK = 9;

constexpr DWORD CE_RXOVER = 0x0001;
constexpr DWORD CE_OVERRUN = 0x0002;
constexpr DWORD CE_RXPARITY = 0x0004;
constexpr DWORD CE_FRAME = 0x0008;
constexpr DWORD CE_BREAK = 0x0010;

constexpr DWORD MS_CTS_ON = 0x0010;
constexpr DWORD MS_DSR_ON = 0x0020;
constexpr DWORD MS_RING_ON = 0x0040;
constexpr DWORD MS_RLSD_ON = 0x0080;

struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout;
    DWORD ReadTotalTimeoutMultiplier;
    DWORD ReadTotalTimeoutConstant;
    DWORD WriteTotalTimeoutMultiplier;
    DWORD WriteTotalTimeoutConstant;
};

struct COMSTAT {
    DWORD fCtsHold : 1;
    DWORD fDsrHold : 1;
    DWORD fRlsdHold : 1;
    DWORD fXoffHold : 1;
    DWORD fXoffSent : 1;
    DWORD fEof : 1;
    DWORD fTxim : 1;
    DWORD fReserved : 25;
    DWORD cbInQue;
    DWORD cbOutQue;
};

ZCOMM_API BOOL SetCommMask(HANDLE file, DWORD mask);
ZCOMM_API BOOL GetCommMask(HANDLE file, DWORD* mask);
ZCOMM_API BOOL SetupComm(HANDLE file, DWORD inQueue, DWORD outQueue);
ZCOMM_API BOOL PurgeComm(HANDLE file, DWORD flags);
ZCOMM_API BOOL SetCommTimeouts(HANDLE file, const COMMTIMEOUTS* timeouts);
ZCOMM_API BOOL GetCommTimeouts(HANDLE file, COMMTIMEOUTS* timeouts);
// DTR, RTS, break and this side's XON/XOFF hold. A device without modem lines (a
// pseudo-terminal, a raw network port) fails the line and break functions with
// ERROR_INVALID_FUNCTION, as a driver without them does.
ZCOMM_API BOOL EscapeCommFunction(HANDLE file, DWORD function);
// EscapeCommFunction with SETBREAK and CLRBREAK.
ZCOMM_API BOOL SetCommBreak(HANDLE file);
ZCOMM_API BOOL ClearCommBreak(HANDLE file);
// The input lines now, as MS_CTS_ON | MS_DSR_ON | MS_RING_ON | MS_RLSD_ON; a device without
// modem lines fails with ERROR_INVALID_FUNCTION.
ZCOMM_API BOOL GetCommModemStatus(HANDLE file, DWORD* modemStatus);
// Reports the input-queue count and the line errors (CE_ flags) seen since the last call,
// and clears them.
ZCOMM_API BOOL ClearCommError(HANDLE file, DWORD* errors, COMSTAT* status);
// Waits for an event of the SetCommMask mask: EV_RXCHAR (bytes arrived since the last look),
// EV_CTS, EV_DSR, EV_RLSD, EV_RING (that input line changed), EV_BREAK, EV_ERR (framing,
// parity or overrun), as far as the device can tell. With an OVERLAPPED the wait pends
// (ERROR_IO_PENDING) and GetOverlappedResult or a wait on the device handle finishes it;
// SetCommMask ends it with no events.
ZCOMM_API BOOL WaitCommEvent(HANDLE file, DWORD* events, OVERLAPPED* overlapped);

// ---------------------------------------------------------------------------------------------
// The device-control block.
constexpr BYTE NOPARITY = 0;
constexpr BYTE ODDPARITY = 1;
constexpr BYTE EVENPARITY = 2;
constexpr BYTE MARKPARITY = 3;
constexpr BYTE SPACEPARITY = 4;

constexpr BYTE ONESTOPBIT = 0;
constexpr BYTE ONE5STOPBITS = 1;
constexpr BYTE TWOSTOPBITS = 2;

constexpr DWORD DTR_CONTROL_DISABLE = 0;
constexpr DWORD DTR_CONTROL_ENABLE = 1;
constexpr DWORD DTR_CONTROL_HANDSHAKE = 2;
constexpr DWORD RTS_CONTROL_DISABLE = 0;
constexpr DWORD RTS_CONTROL_ENABLE = 1;
constexpr DWORD RTS_CONTROL_HANDSHAKE = 2;
constexpr DWORD RTS_CONTROL_TOGGLE = 3;

struct DCB {
    DWORD DCBlength;
    DWORD BaudRate;
    DWORD fBinary : 1;
    DWORD fParity : 1;
    DWORD fOutxCtsFlow : 1;
    DWORD fOutxDsrFlow : 1;
    DWORD fDtrControl : 2;
    DWORD fDsrSensitivity : 1;
    DWORD fTXContinueOnXoff : 1;
    DWORD fOutX : 1;
    DWORD fInX : 1;
    DWORD fErrorChar : 1;
    DWORD fNull : 1;
    DWORD fRtsControl : 2;
    DWORD fAbortOnError : 1;
    DWORD fDummy2 : 17;
    WORD wReserved;
    WORD XonLim;
    WORD XoffLim;
    BYTE ByteSize;
    BYTE Parity;
    BYTE StopBits;
    char XonChar;
    char XoffChar;
    char ErrorChar;
    char EofChar;
    char EvtChar;
    WORD wReserved1;
};
using LPDCB = DCB*;
static_assert(sizeof(DCB) == 28, "the block keeps its platform size");

// The block last applied (or, before any SetCommState, the line's state at open).
ZCOMM_API BOOL GetCommState(HANDLE file, DCB* dcb);
// Applies the block; a value the line cannot carry fails with ERROR_INVALID_PARAMETER and
// changes nothing (see platform/comm_line.h for the verdict on every field).
ZCOMM_API BOOL SetCommState(HANDLE file, const DCB* dcb);

// ---------------------------------------------------------------------------------------------
// The device map.
namespace zendrik::comm {

// 1..4 for "COM1".."COM4" (also "\\.\COM1"; case does not matter), 0 for any other name.
ZCOMM_API int comPortNumber(std::string_view name);

// The device that port `number` (1..4) opens: the value of COMn in section [Ports] of
// ports.ini in the configuration folder, else /dev/ttyS0../dev/ttyS3. A value may also name
// a network serial port (see NetworkPort).
ZCOMM_API std::string portDevicePath(int number);

// A serial port on another machine, as ser2net serves one: "rfc2217://HOST:PORT" (Telnet with
// the COM-PORT-OPTION, which carries line settings, DTR/RTS and purges) or "socket://HOST:PORT"
// (raw TCP, bytes only). The scheme's case does not matter; HOST is a name, an IPv4 literal or
// an IPv6 literal in brackets ("[::1]:4000"); PORT is 1..65535. "?timeout=SECONDS" after the
// port sets how long the host may stay silent before the link counts as lost.
struct NetworkPort {
    enum class Protocol { Rfc2217, Raw };
    // A silent host is noticed this long after it stopped answering, idle or sending.
    static constexpr unsigned kDefaultTimeout = 20;
    static constexpr unsigned kMaxTimeout = 3600;
    Protocol protocol = Protocol::Rfc2217;
    std::string host;  // without brackets
    std::uint16_t port = 0;
    unsigned timeout = kDefaultTimeout;  // seconds, 1..kMaxTimeout
};
// The network port a map value names, or nullopt when it names none (a device path, or a
// malformed value: a missing or out-of-range port, user info, a path after the port, a query
// other than one "timeout=SECONDS" of 1..3600).
ZCOMM_API std::optional<NetworkPort> parseNetworkPort(std::string_view value);

// For this process only, port `number` (1..4) opens `device` (an absolute path or a network
// port value) instead of what the map says; nullopt gives the map back. The map file is not
// touched. A monitor that follows a replugged adapter by its stable /dev/serial/by-id name, or
// opens a device named on its command line, needs this. A refused open of such a device says
// nothing of the map in its detail. Otherwise false with ERROR_INVALID_PARAMETER.
ZCOMM_API bool overridePortDevice(int number, std::optional<std::string> device);

// The entry of port `number` (1..4) in ports.ini; nullopt when it has none (an empty entry
// maps nothing) or the file cannot be read.
ZCOMM_API std::optional<std::string> portMapEntry(int number);

// What the server of an open RFC 2217 port told about itself (its signature, possibly empty);
// nullopt for a handle that is no RFC 2217 port.
ZCOMM_API std::optional<std::string> networkPortSignature(HANDLE handle);

// Sets the entry of port `number` to `device` (an absolute path or a network port value), or
// removes it (nullopt), in one locked update of the atomic store; every other line stays as it
// was. A number outside 1..4, a relative path, a malformed network value or a value the store
// cannot hold fails with ERROR_INVALID_PARAMETER.
ZCOMM_API bool setPortMapEntry(int number, std::optional<std::string_view> device);

// As setPortMapEntry, but only while the entry still reads as `expected` (nullopt: no entry),
// so a program can take back its own mapping without undoing another's; otherwise nothing is
// written and the call fails with ERROR_INVALID_DATA.
ZCOMM_API bool replacePortMapEntry(int number, std::optional<std::string_view> expected,
                         std::optional<std::string_view> device);

// The serial devices of this machine as `zendrik-ports list` shows them: the device nodes, the
// /dev/serial/by-id names that point at them, and the COM ports that map to them.
// What sysfs says of a USB serial device (a USB serial adapter's ttyUSB node or an ACM
// device's ttyACM node): absent fields are empty, ids -1.
struct UsbDetails {
    int vid = -1;
    int pid = -1;
    std::string serialNumber;
    std::string location;      // "1-1.2", or the interface "1-2:1.1" on a multi-interface device
    std::string manufacturer;
    std::string product;
    std::string interface;     // the interface's own name, e.g. the port of a four-port adapter
};

// Reads the details of tty node `node` ("ttyUSB0") below a sysfs root ("/sys", or a folder
// shaped like it); nullopt when it is no USB device. Pure: reads files below `sysRoot` only.
ZCOMM_API std::optional<UsbDetails> usbDetails(const std::string& sysRoot, const std::string& node);

// "USB VID:PID=0403:6001 SER=A50285BI LOCATION=1-1", as port listings of serial APIs write it.
ZCOMM_API std::string usbHardwareId(const UsbDetails& usb);

struct SerialDevice {
    enum class State {
        Present,     // a character device
        NoUart,      // a ttyS node without a UART behind it (the kernel makes the nodes anyway)
        NotADevice,  // the path exists but is no character device
        Missing,     // a COM port maps to it, but it does not exist
        Network,     // a port on another machine (rfc2217:// or socket://); not looked at
    };
    std::string path;
    State state = State::Missing;
    std::vector<int> ports;              // COM numbers whose map names this device
    std::vector<std::string> byIdNames;  // /dev/serial/by-id links to it
    std::optional<UsbDetails> usb;       // for a USB device
};

// "present", "no-uart", "not-a-device", "missing", "network".
ZCOMM_API const char* stateName(SerialDevice::State state);

// "ttyS2" before "ttyS10": names compare by their runs of digits as numbers.
ZCOMM_API bool naturalLess(const std::string& a, const std::string& b);

// Scans /dev (ttyS*, ttyUSB*, ttyACM*), /dev/serial/by-id and the port map; links followed,
// sorted by path, naturally.
ZCOMM_API std::vector<SerialDevice> serialInventory();

}  // namespace zendrik::comm

// The same for hosts without C++. Texts go to the caller's buffer (at most size - 1
// characters and a NUL); each returns the text's full length, so a host can retry larger.
extern "C" {
// The entry of COMn in ports.ini, "" when it has none.
ZCOMM_API DWORD zendrik_port_map_entry(int number, LPSTR buffer, DWORD size);
// The device COMn opens (the entry, else /dev/ttyS<n-1>).
ZCOMM_API DWORD zendrik_port_device_path(int number, LPSTR buffer, DWORD size);
// setPortMapEntry; a null device removes the entry.
ZCOMM_API BOOL zendrik_set_port_map_entry(int number, LPCSTR device);
// One line per device: path TAB state TAB ports (space separated) TAB by-id names LF.
ZCOMM_API DWORD zendrik_serial_inventory(LPSTR buffer, DWORD size);
}
