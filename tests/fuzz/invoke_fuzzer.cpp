// Invoke with arbitrary DISPPARAMS on the three classes of the real server library, loaded
// with dlopen as a host loads it: any member id, flags, argument count, named arguments and
// argument values (plain, by reference, missing, byte arrays) end in an HRESULT and leave nothing behind.
// No port can open (every COM port is mapped to a missing device) and no window can show (no
// desktop), so no call waits.
#include "class_ids.h"
#include "fuzz_input.h"
#include "platform/automation.h"
#include "platform/base.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

namespace {

// Drives IDispatch::Invoke with calls decoded from fuzz input. LLVMFuzzerInitialize prepares the
// environment, loads the module and stores its class object entry point here; each
// LLVMFuzzerTestOneInput then creates an object through the class factory, makes up to six calls
// with arguments from fillArgument, and releases it. By-reference arguments point into one
// ReferenceTargets per input, so what one call stores there can reach the next. The HRESULT of
// Invoke is ignored: a run fails by crashing or aborting.
DllGetClassObjectFunction g_getClassObject = nullptr;

const CLSID* const kClasses[] = { &zendrik::server::CLSID_V24Auto, &zendrik::server::CLSID_V24Auto2,
                                   &zendrik::server::CLSID_V24Auto3 };

// Storage that by-reference arguments point into; it outlives each call.
struct ReferenceTargets {
    LONG i4 = 0;
    SHORT i2 = 0;
    DOUBLE r8 = 0;
    VARIANT_BOOL b = 0;
    // Starts null and is not reset between calls, so a later by-reference argument passes on
    // whatever an earlier call left here.
    BSTR text = nullptr;
    VARIANT inner {};
};

// Exhausted input yields kind 0 with value 0, a VT_I2 zero. Strings and arrays stored directly in
// arg belong to it and are freed by the caller's VariantClear.
void fillArgument(fuzzing::FuzzInput& input, VARIANT& arg, ReferenceTargets& targets)
{
    VariantInit(&arg);
    const std::uint8_t kind = input.take<std::uint8_t>() % 13;
    switch (kind) {
    case 0: arg.vt = VT_I2; arg.iVal = input.take<SHORT>(); break;
    case 1: arg.vt = VT_I4; arg.lVal = input.take<LONG>(); break;
    case 2: arg.vt = VT_R8; arg.dblVal = input.take<DOUBLE>(); break;
    // Takes any 16-bit value, not just VARIANT_TRUE and VARIANT_FALSE.
    case 3: arg.vt = VT_BOOL; arg.boolVal = input.take<VARIANT_BOOL>(); break;
    case 4: {
        arg.vt = VT_BSTR;
        arg.bstrVal = zendrik::automation::ansiToBstr(input.takeString(40));
        break;
    }
    case 5: arg.vt = VT_ERROR; arg.scode = DISP_E_PARAMNOTFOUND; break;  // a missing argument
    // VariantClear leaves by-reference data alone, so targets keeps ownership. Two such arguments
    // in one call share the same target, and the value filled last is what both show.
    case 6: arg.vt = VT_I4 | VT_BYREF; targets.i4 = input.take<LONG>(); arg.plVal = &targets.i4; break;
    case 7: arg.vt = VT_I2 | VT_BYREF; targets.i2 = input.take<SHORT>(); arg.piVal = &targets.i2; break;
    case 8: arg.vt = VT_BSTR | VT_BYREF; arg.pbstrVal = &targets.text; break;
    case 9: {
        // Frees the string of an earlier use before it is overwritten; this relies on the caller
        // having initialised inner.
        VariantClear(&targets.inner);
        targets.inner.vt = VT_BSTR;
        targets.inner.bstrVal = zendrik::automation::ansiToBstr(input.takeString(16));
        arg.vt = VT_VARIANT | VT_BYREF;
        arg.pvarVal = &targets.inner;
        break;
    }
    case 10: arg.vt = VT_DISPATCH; arg.pdispVal = nullptr; break;
    case 11: {  // bytes, which text and number parameters convert or refuse
        const std::string bytes = input.takeString(16);
        arg.parray = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
        // The type is set only once the array exists, so a failed allocation leaves the argument
        // as VT_EMPTY.
        if (arg.parray) {
            std::copy(bytes.begin(), bytes.end(), static_cast<char*>(arg.parray->pvData));
            arg.vt = VT_ARRAY | VT_UI1;
        }
        break;
    }
    default: arg.vt = input.take<std::uint8_t>() % 2 ? VT_NULL : VT_EMPTY; break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A writable array, because mkdtemp replaces the X characters in place.
    char home[] = "/tmp/zendrik-invoke-XXXXXX";
    if (!mkdtemp(home))
        std::abort();
    // The environment is set before the profile writes and dlopen, so code that reads it from then
    // on sees the fresh folder.
    setenv("XDG_CONFIG_HOME", home, 1);
    unsetenv("ZENDRIK_DESKTOP");
    unsetenv("DISPLAY");
    for (const char* port : { "COM1", "COM2", "COM3", "COM4" })
        WritePrivateProfileStringA("Ports", port, "/nonexistent/zendrik-fuzz-line", "ports.ini");
    // The module stays loaded for the whole run, as g_getClassObject points into it.
    void* module = dlopen(ZENDRIK_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!module)
        std::abort();
    g_getClassObject = reinterpret_cast<DllGetClassObjectFunction>(dlsym(module, "DllGetClassObject"));
    if (!g_getClassObject)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::FuzzInput input(data, size);
    IClassFactory* factory = nullptr;
    const CLSID& clsid = *kClasses[input.take<std::uint8_t>() % std::size(kClasses)];
    if (FAILED(g_getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
        std::abort();
    IDispatch* object = nullptr;
    factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object));
    factory->Release();
    if (!object)
        std::abort();

    ReferenceTargets targets;
    VariantInit(&targets.inner);
    const int calls = 1 + input.take<std::uint8_t>() % 6;
    // Also stops when the input runs out, so short inputs make fewer calls or none.
    for (int call = 0; call < calls && !input.empty(); ++call) {
        const std::uint8_t position = input.take<std::uint8_t>();
        const std::uint8_t level = input.take<std::uint8_t>();
        // High levels give small signed ids from -128 to 127, which reach reserved ones such as
        // DISPID_PROPERTYPUT. Otherwise position is the low word and level the high word: position
        // 50 and level 5 give 2 and 1, so 0x00010002.
        const DISPID member = level >= 0xF0 ? static_cast<DISPID>(static_cast<std::int8_t>(position))
                                            : static_cast<DISPID>(MAKELONG(position % 48, level % 4));
        // The four low bits are method, property get, put and putref, in any combination including
        // none.
        const WORD flags = input.take<std::uint8_t>() & 0x0F;
        VARIANT args[4];
        DISPPARAMS params {};
        // At most four, the size of args; slots beyond the count stay uninitialised and must not
        // be read or cleared.
        params.cArgs = input.take<std::uint8_t>() % 5;
        for (UINT i = 0; i < params.cArgs; ++i)
            fillArgument(input, args[i], targets);
        params.rgvarg = params.cArgs ? args : nullptr;
        DISPID named[2] = { DISPID_PROPERTYPUT, input.take<DISPID>() };
        // The modulus keeps the count within both cArgs and the two ids in named: one argument
        // allows 0 or 1, four allow 0 to 2.
        params.cNamedArgs = params.cArgs ? input.take<std::uint8_t>() % std::min<UINT>(params.cArgs + 1, 3) : 0;
        params.rgdispidNamedArgs = params.cNamedArgs ? named : nullptr;

        VARIANT result;
        VariantInit(&result);
        EXCEPINFO exception {};
        UINT argErr = 0;
        const bool wantResult = input.takeBool();
        const bool wantArgErr = input.takeBool();
        object->Invoke(member, IID_NULL, 0, flags, &params, wantResult ? &result : nullptr, &exception,
                       wantArgErr ? &argErr : nullptr);
        // The caller owns the result and the exception strings. Both start out empty, so freeing
        // them is harmless when Invoke set nothing.
        VariantClear(&result);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        for (UINT i = 0; i < params.cArgs; ++i)
            VariantClear(&args[i]);
    }
    // Freed only after the last call, since every call may point into targets.
    SysFreeString(targets.text);
    VariantClear(&targets.inner);
    object->Release();
    return 0;
}
