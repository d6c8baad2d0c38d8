// platform/automation: the component object ABI (GUID, HRESULT, IUnknown, IDispatch,
// IClassFactory), automation strings (BSTR) and variants with their coercion, the class
// registry and the client runtime that finds a class by ProgID and loads its library.
//
// Error contract: every function at this surface returns an HRESULT (or a plain value that
// cannot fail, such as a length); no C++ exception crosses it.
#pragma once

#include "platform/automation/export.h"

#include "platform/wintypes.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Scalar types. Windows widths: HRESULT, SCODE, DISPID and LCID are 32 bits.
using HRESULT = std::int32_t;
using SCODE = std::int32_t;
using DISPID = std::int32_t;
using MEMBERID = DISPID;
using LCID = DWORD;
using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;  // points at the text; the 32-bit byte length sits just before it
using FLOAT = float;
using DOUBLE = double;
using DATE = double;
using PVOID = void*;

// A currency amount: a 64-bit integer scaled by 10000.
union CY {
    struct {
        std::uint32_t Lo;
        std::int32_t Hi;
    } parts;
    LONGLONG int64;
};

// ---------------------------------------------------------------------------------------------
// GUIDs.
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPCLSID = CLSID*;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }

inline constexpr IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr CLSID CLSID_NULL = IID_NULL;
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// ---------------------------------------------------------------------------------------------
// HRESULT codes and helpers.
namespace zendrik::automation::detail {
constexpr HRESULT code(std::uint32_t value) { return static_cast<HRESULT>(value); }
}  // namespace zendrik::automation::detail

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = zendrik::automation::detail::code(0x80004001);
constexpr HRESULT E_NOINTERFACE = zendrik::automation::detail::code(0x80004002);
constexpr HRESULT E_POINTER = zendrik::automation::detail::code(0x80004003);
constexpr HRESULT E_ABORT = zendrik::automation::detail::code(0x80004004);
constexpr HRESULT E_FAIL = zendrik::automation::detail::code(0x80004005);
constexpr HRESULT E_UNEXPECTED = zendrik::automation::detail::code(0x8000FFFF);
constexpr HRESULT E_ACCESSDENIED = zendrik::automation::detail::code(0x80070005);
constexpr HRESULT E_OUTOFMEMORY = zendrik::automation::detail::code(0x8007000E);
constexpr HRESULT E_INVALIDARG = zendrik::automation::detail::code(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = zendrik::automation::detail::code(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = zendrik::automation::detail::code(0x80040111);
constexpr HRESULT REGDB_E_READREGDB = zendrik::automation::detail::code(0x80040150);
constexpr HRESULT REGDB_E_WRITEREGDB = zendrik::automation::detail::code(0x80040151);
constexpr HRESULT REGDB_E_CLASSNOTREG = zendrik::automation::detail::code(0x80040154);
constexpr HRESULT CO_E_NOTINITIALIZED = zendrik::automation::detail::code(0x800401F0);
constexpr HRESULT CO_E_CLASSSTRING = zendrik::automation::detail::code(0x800401F3);
constexpr HRESULT SELFREG_E_CLASS = zendrik::automation::detail::code(0x80040201);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = zendrik::automation::detail::code(0x80020001);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = zendrik::automation::detail::code(0x80020003);
constexpr HRESULT DISP_E_PARAMNOTFOUND = zendrik::automation::detail::code(0x80020004);
constexpr HRESULT DISP_E_TYPEMISMATCH = zendrik::automation::detail::code(0x80020005);
constexpr HRESULT DISP_E_UNKNOWNNAME = zendrik::automation::detail::code(0x80020006);
constexpr HRESULT DISP_E_NONAMEDARGS = zendrik::automation::detail::code(0x80020007);
constexpr HRESULT DISP_E_BADVARTYPE = zendrik::automation::detail::code(0x80020008);
constexpr HRESULT DISP_E_EXCEPTION = zendrik::automation::detail::code(0x80020009);
constexpr HRESULT DISP_E_OVERFLOW = zendrik::automation::detail::code(0x8002000A);
constexpr HRESULT DISP_E_ARRAYISLOCKED = zendrik::automation::detail::code(0x8002000D);
constexpr HRESULT DISP_E_BADINDEX = zendrik::automation::detail::code(0x8002000B);
constexpr HRESULT DISP_E_UNKNOWNLCID = zendrik::automation::detail::code(0x8002000C);
constexpr HRESULT DISP_E_BADPARAMCOUNT = zendrik::automation::detail::code(0x8002000E);
constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = zendrik::automation::detail::code(0x8002000F);

constexpr std::uint32_t FACILITY_WIN32 = 7;

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr HRESULT HRESULT_FROM_WIN32(DWORD error)
{
    return static_cast<HRESULT>(error) <= 0
               ? static_cast<HRESULT>(error)
               : static_cast<HRESULT>((error & 0xFFFF) | (FACILITY_WIN32 << 16) | 0x80000000u);
}
constexpr DWORD HRESULT_CODE(HRESULT hr) { return static_cast<DWORD>(hr) & 0xFFFF; }
constexpr DWORD HRESULT_FACILITY(HRESULT hr) { return (static_cast<DWORD>(hr) >> 16) & 0x1FFF; }

// ---------------------------------------------------------------------------------------------
// Interfaces: pure virtual functions in declaration order, no data, so the vtable has the
// component layout that a C or ctypes client calls through.
struct ITypeInfo;  // opaque: this platform offers no type information

// A one-dimensional array as the Automation ABI lays it out on x86-64: a script's bytes travel
// as VT_ARRAY | VT_UI1. Only vectors of plain values (numbers, BOOL, ERROR, CY, DATE) are
// made here; their element kind sits in the four bytes in front of the structure
// (FADF_HAVEVARTYPE), as hosts that read the layout expect.
struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};
struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    PVOID pvData;
    SAFEARRAYBOUND rgsabound[1];
};
static_assert(sizeof(SAFEARRAY) == 32 && offsetof(SAFEARRAY, pvData) == 16 &&
              offsetof(SAFEARRAY, rgsabound) == 24, "the SAFEARRAY layout of x86-64");
using LPSAFEARRAY = SAFEARRAY*;
constexpr USHORT FADF_HAVEVARTYPE = 0x0080;

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

struct VARIANT;
using VARIANTARG = VARIANT;

struct DISPPARAMS {
    VARIANTARG* rgvarg;         // arguments in reverse order: the last one comes first
    DISPID* rgdispidNamedArgs;  // ids of the named arguments, which lead rgvarg
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    PVOID pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** typeInfo) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid,
                                  DISPID* ids) = 0;
    virtual HRESULT Invoke(DISPID member, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* exception, UINT* argErr) = 0;

protected:
    ~IDispatch() = default;
};
using LPDISPATCH = IDispatch*;

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

static_assert(sizeof(IUnknown) == sizeof(void*), "an interface is one vtable pointer");
static_assert(sizeof(IDispatch) == sizeof(void*), "an interface is one vtable pointer");
static_assert(sizeof(IClassFactory) == sizeof(void*), "an interface is one vtable pointer");

// ---------------------------------------------------------------------------------------------
// Variants.
enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_LPWSTR = 31,  // not a variant's kind, but in this platform's DISPATCHFRAME
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// VariantChangeType flags.
constexpr USHORT VARIANT_NOVALUEPROP = 0x01;  // do not fetch an object's default value
constexpr USHORT VARIANT_ALPHABOOL = 0x02;    // BOOL to BSTR gives "True"/"False"

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        SAFEARRAY** pparray;
        BYTE* pbVal;
        SHORT* piVal;
        LONG* plVal;
        LONGLONG* pllVal;
        FLOAT* pfltVal;
        DOUBLE* pdblVal;
        VARIANT_BOOL* pboolVal;
        SCODE* pscode;
        CY* pcyVal;
        DATE* pdate;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        VARIANT* pvarVal;
        PVOID byref;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        CHAR* pcVal;
        USHORT* puiVal;
        ULONG* pulVal;
        ULONGLONG* pullVal;
        INT* pintVal;
        UINT* puintVal;
        struct {
            PVOID pvRecord;
            PVOID pRecInfo;
        } brecVal;
    };
};
static_assert(sizeof(VARIANT) == 24, "VARIANT is 24 bytes on x86-64");
static_assert(offsetof(VARIANT, lVal) == 8);

// ---------------------------------------------------------------------------------------------
// Dispatch constants.
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr DISPID DISPID_NEWENUM = -4;

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

constexpr LCID LOCALE_NEUTRAL = 0x0000;
constexpr LCID LOCALE_INVARIANT = 0x007F;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;

// Class contexts: only in-process servers exist here.
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// ---------------------------------------------------------------------------------------------
// The C entry points.
extern "C" {

ZAUTOMATION_API BSTR SysAllocString(const OLECHAR* text);
ZAUTOMATION_API BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
ZAUTOMATION_API BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length);
ZAUTOMATION_API UINT SysStringLen(BSTR text);
ZAUTOMATION_API UINT SysStringByteLen(BSTR text);
ZAUTOMATION_API void SysFreeString(BSTR text);

ZAUTOMATION_API void VariantInit(VARIANTARG* variant);
ZAUTOMATION_API HRESULT VariantClear(VARIANTARG* variant);
ZAUTOMATION_API HRESULT VariantCopy(VARIANTARG* destination, const VARIANTARG* source);
ZAUTOMATION_API HRESULT VariantCopyInd(VARIANT* destination, const VARIANTARG* source);
ZAUTOMATION_API HRESULT VariantChangeType(VARIANTARG* destination, const VARIANTARG* source, USHORT flags,
                          VARTYPE type);

// One-dimensional arrays of plain values. Access locks the array: a locked array is not
// destroyed (DISP_E_ARRAYISLOCKED), so data a caller reads cannot go away under it.
ZAUTOMATION_API SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG count);
ZAUTOMATION_API HRESULT SafeArrayDestroy(SAFEARRAY* array);
ZAUTOMATION_API HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy);
ZAUTOMATION_API HRESULT SafeArrayLock(SAFEARRAY* array);
ZAUTOMATION_API HRESULT SafeArrayUnlock(SAFEARRAY* array);
ZAUTOMATION_API HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
ZAUTOMATION_API HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
ZAUTOMATION_API HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound);
ZAUTOMATION_API HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound);
ZAUTOMATION_API UINT SafeArrayGetDim(SAFEARRAY* array);
ZAUTOMATION_API UINT SafeArrayGetElemsize(SAFEARRAY* array);
ZAUTOMATION_API HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* type);

ZAUTOMATION_API HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid);
ZAUTOMATION_API HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
ZAUTOMATION_API int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int capacity);

ZAUTOMATION_API HRESULT CoInitialize(LPVOID reserved);
ZAUTOMATION_API HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
ZAUTOMATION_API void CoUninitialize();
ZAUTOMATION_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID serverInfo, REFIID riid,
                         LPVOID* object);
ZAUTOMATION_API HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID riid,
                         LPVOID* object);
ZAUTOMATION_API void CoFreeUnusedLibraries();

// This platform's own: Invoke of `member` with no arguments, as a method that may also be a
// property get (DISPATCH_METHOD | DISPATCH_PROPERTYGET), IID_NULL, the user's locale. One
// foreign call with four arguments for hosts that pay for each one (a ctypes client polling).
ZAUTOMATION_API HRESULT DispatchCallWithoutArguments(IDispatch* object, DISPID member, VARIANT* result,
                                     EXCEPINFO* exception);

// This platform's own: the per-object buffers of DispatchCall, made once by a host.
// `arguments` are in rgvarg order (the last argument first). An argument of kind VT_LPWSTR
// names UTF-16 text inside DispatchCall's `texts`: its first unit at `ullVal`, its length in
// units in `brecVal.pRecInfo`; DispatchCall passes it as a BSTR and sets the slot to VT_EMPTY
// afterwards. Any other argument is passed as it is and stays the caller's. A BSTR result
// that fits in `text` (capacity `textCapacity` units) is copied there and freed: the result
// then has kind VT_LPWSTR and its length in units in `ullVal`. Any other result is the
// caller's to read and clear.
constexpr UINT DISPATCHFRAME_ARGUMENTS = 8;
struct DISPATCHFRAME {
    VARIANT result;
    EXCEPINFO exception;
    UINT argumentError;  // index in `arguments` of a refused argument, else 0xFFFFFFFF
    UINT textCapacity;
    OLECHAR* text;
    VARIANT arguments[DISPATCHFRAME_ARGUMENTS];
};
static_assert(offsetof(DISPATCHFRAME, exception) == 24 && offsetof(DISPATCHFRAME, argumentError) == 88
              && offsetof(DISPATCHFRAME, text) == 96 && offsetof(DISPATCHFRAME, arguments) == 104,
              "a ctypes host mirrors this layout");

// This platform's own: Invoke of `member` with `count` arguments of `frame` and `flags`
// (with DISPATCH_PROPERTYPUT the one argument is named DISPID_PROPERTYPUT and there is no
// result), IID_NULL, the user's locale. One foreign call for a script host's every call
// with arguments and property read; E_INVALIDARG for more than DISPATCHFRAME_ARGUMENTS.
ZAUTOMATION_API HRESULT DispatchCall(IDispatch* object, DISPID member, WORD flags, UINT count,
                     const OLECHAR* texts, DISPATCHFRAME* frame);

// This platform's own: an object of a class that the in-process server `library` (a full
// path) serves, without the registry, as side-by-side activation does. `name` is a CLSID in
// braces or a ProgID, looked up in the server's class table beside it (classTablePath). The
// server is loaded once and unloaded by CoFreeUnusedLibraries like a registered one.
ZAUTOMATION_API HRESULT zendrik_create_from_library(LPCSTR library, LPCOLESTR name, REFIID riid, LPVOID* object);

}  // extern "C"

// The three exports of an in-process server, as the client runtime looks them up.
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID riid, LPVOID* object);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();

// ---------------------------------------------------------------------------------------------
// C++ helpers for servers and hosts.
namespace zendrik::automation {

// Argument `position` (0 = the first argument as the caller wrote it) of a call, coerced to
// `type` into `out`, an out-parameter (set with VariantInit first; old content is not freed).
// Arguments arrive in reverse order, so the argument sits at rgvarg[cArgs - 1 - position];
// when it cannot be coerced, *argErr (if given) is set to that index, as the dispatch
// contract wants. A missing argument (VT_ERROR with DISP_E_PARAMNOTFOUND) for any type but
// VT_VARIANT gives DISP_E_PARAMNOTOPTIONAL; a position beyond the positional arguments gives
// DISP_E_PARAMNOTFOUND.
ZAUTOMATION_API HRESULT getArgument(const DISPPARAMS& params, UINT position, VARTYPE type, VARIANT& out,
                    UINT* argErr);

// ANSI (Windows-1252) text to a new BSTR (null only when out of memory) and back. A null
// BSTR is the empty string.
ZAUTOMATION_API BSTR ansiToBstr(std::string_view ansi);
ZAUTOMATION_API std::string bstrToAnsi(const OLECHAR* text);
ZAUTOMATION_API std::u16string_view bstrView(const OLECHAR* text);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case, and its parser (braces required,
// hex digits of either case).
ZAUTOMATION_API std::string guidToString(REFGUID guid);
ZAUTOMATION_API std::optional<GUID> parseGuid(std::string_view text);

// ---- The class registry (file "registry" in the configuration directory).
struct ClassRegistration {
    CLSID clsid;
    std::string progId;      // "V24Auto.Auto"
    std::string name;        // readable name of the class
    std::string serverPath;  // real path of the in-process server library
};

// Writes ProgID -> CLSID, CLSID -> ProgID, name and server path in one atomic update.
// REGDB_E_WRITEREGDB when the store cannot be written.
ZAUTOMATION_API HRESULT registerClass(const ClassRegistration& registration);
// Removes both directions of a class's entries; S_FALSE when it was not registered.
ZAUTOMATION_API HRESULT unregisterClass(REFCLSID clsid);
// CO_E_CLASSSTRING for an unknown ProgID (or an entry that does not parse as a CLSID).
ZAUTOMATION_API HRESULT lookupProgId(std::string_view progId, CLSID& clsid);
// The same lookup in another file of the registry's form: a server's class table.
ZAUTOMATION_API HRESULT lookupProgIdIn(const std::string& file, std::string_view progId, CLSID& clsid);
// REGDB_E_CLASSNOTREG when the class has no entry or no server path.
ZAUTOMATION_API HRESULT lookupClass(REFCLSID clsid, ClassRegistration& registration);
// Every class whose server path is `serverPath` and whose ProgID, if any, leads back to it:
// what a registration of that server is seen to have written. REGDB_E_READREGDB (last error
// set) when the registry cannot be read.
ZAUTOMATION_API HRESULT classesServedBy(std::string_view serverPath, std::vector<ClassRegistration>& classes);
// Full path of the registry file.
ZAUTOMATION_API std::string registryPath();
// The class table beside a server library, in the registry's [ProgID] form: "zendrik.so" ->
// "zendrik.classes" (a name without ".so" gets ".classes" added).
ZAUTOMATION_API std::string classTablePath(std::string_view library);

}  // namespace zendrik::automation
