/* zendrik/automation.h: the client runtime's C interface (libzautomation).
 *
 * A C or C++ host creates an automation object by its ProgID ("V24Auto.Auto") and calls its
 * members by name through IDispatch: CLSIDFromProgID, CoCreateInstance, GetIDsOfNames, Invoke,
 * with BSTR texts and VARIANT values. Layouts are those of the component ABI on x86-64 Linux:
 * HRESULT, LONG, ULONG and DISPID are 32 bits, OLECHAR is UTF-16, a BSTR points at its text
 * with the 32-bit byte length just before it, a VARIANT is 24 bytes, and an interface pointer
 * points at a pointer to a table of functions in declaration order.
 *
 * Error contract: every function that can fail returns an HRESULT (FAILED(hr) when negative);
 * out-pointers are set to null first. Threading: no thread is started; objects follow their
 * server's rules (zendrik.so: one object on the thread that created it).
 *
 * Build with: pkg-config --cflags --libs zendrik-automation, or in CMake:
 * find_package(Zendrik) and target_link_libraries(app PRIVATE Zendrik::automation).
 *
 * C++ code inside the project uses platform/automation.h instead; the two are not included
 * together. */
#ifndef ZENDRIK_AUTOMATION_H
#define ZENDRIK_AUTOMATION_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t HRESULT;
typedef int32_t SCODE;
typedef int32_t BOOL;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t UINT;
typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef uint8_t BYTE;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef int32_t DISPID;
typedef uint32_t LCID;
typedef uint16_t VARTYPE;
typedef int16_t VARIANT_BOOL;
typedef uint16_t OLECHAR; /* UTF-16 code unit; u"" literals fit in C11 and C++ */
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef OLECHAR* BSTR;
typedef double DATE;

typedef struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;
typedef GUID IID;
typedef GUID CLSID;

/* ---- Codes. */
#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)0x80004001)
#define E_NOINTERFACE ((HRESULT)0x80004002)
#define E_POINTER ((HRESULT)0x80004003)
#define E_FAIL ((HRESULT)0x80004005)
#define E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define E_INVALIDARG ((HRESULT)0x80070057)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154)
#define CO_E_CLASSSTRING ((HRESULT)0x800401F3)
#define DISP_E_MEMBERNOTFOUND ((HRESULT)0x80020003)
#define DISP_E_PARAMNOTFOUND ((HRESULT)0x80020004)
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005)
#define DISP_E_UNKNOWNNAME ((HRESULT)0x80020006)
#define DISP_E_EXCEPTION ((HRESULT)0x80020009)
#define DISP_E_OVERFLOW ((HRESULT)0x8002000A)
#define DISP_E_BADINDEX ((HRESULT)0x8002000B)
#define DISP_E_ARRAYISLOCKED ((HRESULT)0x8002000D)
#define DISP_E_BADPARAMCOUNT ((HRESULT)0x8002000E)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

#define DISPATCH_METHOD 0x1
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPID_PROPERTYPUT (-3)
#define LOCALE_USER_DEFAULT 0x0400
#define CLSCTX_INPROC_SERVER 0x1

/* Interface identifiers, as initialisers: IID iid = ZENDRIK_IID_IDISPATCH; */
#define ZENDRIK_IID_NULL {0x00000000, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0}}
#define ZENDRIK_IID_IUNKNOWN {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}
#define ZENDRIK_IID_IDISPATCH {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}}

/* ---- Variants. */
enum {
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
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000
};
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

typedef struct IUnknown IUnknown;
typedef struct IDispatch IDispatch;

/* A one-dimensional array as on x86-64: bytes travel as VT_ARRAY | VT_UI1 with `parray`.
 * Make one with SafeArrayCreateVector and read it between SafeArrayAccessData and
 * SafeArrayUnaccessData; VariantClear destroys the array a VARIANT holds. */
typedef struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
} SAFEARRAYBOUND;
typedef struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
} SAFEARRAY;

typedef struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        void* byref;
        SAFEARRAY* parray;
        SAFEARRAY** pparray;
        ULONG ulVal;
        ULONGLONG ullVal;
        int32_t intVal;
        UINT uintVal;
        struct {
            void* pvRecord;
            void* pRecInfo;
        } brecVal;
    } u; /* named, so that C99 reads it too: v.u.lVal */
} VARIANT;
typedef VARIANT VARIANTARG;

typedef struct DISPPARAMS {
    VARIANTARG* rgvarg; /* arguments in reverse order: the last one comes first */
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
} DISPPARAMS;

typedef struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(struct EXCEPINFO*);
    SCODE scode;
} EXCEPINFO;

/* ---- Interfaces: a pointer to a table of functions, `this` first. */
typedef struct IUnknownVtbl {
    HRESULT (*QueryInterface)(IUnknown* self, const IID* riid, void** object);
    ULONG (*AddRef)(IUnknown* self);
    ULONG (*Release)(IUnknown* self);
} IUnknownVtbl;

struct IUnknown {
    const IUnknownVtbl* lpVtbl;
};

typedef struct IDispatchVtbl {
    HRESULT (*QueryInterface)(IDispatch* self, const IID* riid, void** object);
    ULONG (*AddRef)(IDispatch* self);
    ULONG (*Release)(IDispatch* self);
    HRESULT (*GetTypeInfoCount)(IDispatch* self, UINT* count);
    HRESULT (*GetTypeInfo)(IDispatch* self, UINT index, LCID lcid, void** typeInfo);
    HRESULT (*GetIDsOfNames)(IDispatch* self, const IID* riid, LPOLESTR* names, UINT count, LCID lcid,
                             DISPID* ids);
    HRESULT (*Invoke)(IDispatch* self, DISPID member, const IID* riid, LCID lcid, WORD flags,
                      DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* argErr);
} IDispatchVtbl;

struct IDispatch {
    const IDispatchVtbl* lpVtbl;
};

#if defined(__cplusplus)
static_assert(sizeof(VARIANT) == 24, "VARIANT is 24 bytes");
static_assert(offsetof(VARIANT, u) == 8, "a VARIANT's value follows its type and reserved words");
static_assert(sizeof(SAFEARRAY) == 32 && offsetof(SAFEARRAY, pvData) == 16, "the SAFEARRAY layout");
#else
_Static_assert(sizeof(VARIANT) == 24, "VARIANT is 24 bytes");
_Static_assert(offsetof(VARIANT, u) == 8, "a VARIANT's value follows its type and reserved words");
_Static_assert(sizeof(SAFEARRAY) == 32 && offsetof(SAFEARRAY, pvData) == 16, "the SAFEARRAY layout");
#endif

/* ---- Automation strings: UTF-16, freed with SysFreeString (null is the empty string). */
BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
UINT SysStringLen(BSTR text);
void SysFreeString(BSTR text);

/* ---- Variants: VariantInit before first use, VariantClear to release what one holds. */
void VariantInit(VARIANTARG* variant);
HRESULT VariantClear(VARIANTARG* variant);
HRESULT VariantCopy(VARIANTARG* destination, const VARIANTARG* source);
/* A copy that reads through a by-reference source; the source may be the destination. */
HRESULT VariantCopyInd(VARIANT* destination, const VARIANTARG* source);
HRESULT VariantChangeType(VARIANTARG* destination, const VARIANTARG* source, USHORT flags, VARTYPE type);

/* ---- Arrays of plain values (numbers, VARIANT_BOOL); an accessed array is locked and
 * SafeArrayDestroy refuses it (DISP_E_ARRAYISLOCKED) until it is unaccessed. */
SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG count);
HRESULT SafeArrayDestroy(SAFEARRAY* array);
HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy);
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound);
UINT SafeArrayGetDim(SAFEARRAY* array);
UINT SafeArrayGetElemsize(SAFEARRAY* array);
HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* type);

/* ---- Classes: the registry of this user account (zendrik-regsvr writes it). */
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
int StringFromGUID2(const GUID* guid, LPOLESTR buffer, int capacity);

HRESULT CoInitialize(void* reserved); /* accepted; does nothing */
void CoUninitialize(void);
HRESULT CoCreateInstance(const CLSID* clsid, IUnknown* outer, DWORD context, const IID* riid, void** object);
void CoFreeUnusedLibraries(void);

/* An object of a class served by the in-process server at the full path `library`, without
 * the registry (no zendrik-regsvr needed): `name` is a CLSID in braces or a ProgID found in the
 * server's class table beside it ("zendrik.so" -> "zendrik.classes", the [ProgID] section of
 * the registry's form, written by the build). Fails as CoCreateInstance does, with the
 * last error's detail naming the library or the table. */
HRESULT zendrik_create_from_library(const char* library, LPCOLESTR name, const IID* riid, void** object);

/* Invoke of `member` without arguments as a method or property get, in one call. */
HRESULT DispatchCallWithoutArguments(IDispatch* object, DISPID member, VARIANT* result, EXCEPINFO* exception);

/* ---- Why a call failed (libzbase, which pkg-config and find_package(Zendrik) link as well):
 * the calling thread's last-error code, e.g. after OpenPort returned False, and beside it the
 * detail in the system's words ("/dev/ttyUSB0: busy, held by process 4711 (minicom) (COM1 is
 * mapped to it in ports.ini)"), "" when the failure recorded none. The texts are Windows-1252;
 * each function stores at most size - 1 bytes and a NUL, returns the full length and leaves
 * the last error as it was. */
DWORD GetLastError(void);
DWORD zendrik_last_error_detail(char* buffer, DWORD size);
DWORD zendrik_error_text(DWORD code, char* buffer, DWORD size); /* "Access is denied." */

#ifdef __cplusplus
}
#endif

#endif /* ZENDRIK_AUTOMATION_H */
