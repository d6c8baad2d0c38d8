#include "server_client.h"

#include <cstring>
#include <dlfcn.h>

namespace servertest {

Module::Module(const std::string& path) : m_handle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}

Module::~Module()
{
    if (m_handle)
        dlclose(m_handle);
}

void* Module::symbol(const char* name) const { return m_handle ? dlsym(m_handle, name) : nullptr; }

HRESULT Module::getClassObject(REFCLSID clsid, REFIID riid, void** object) const
{
    auto function = reinterpret_cast<DllGetClassObjectFunction>(symbol("DllGetClassObject"));
    return function ? function(clsid, riid, object) : E_FAIL;
}

HRESULT Module::canUnloadNow() const
{
    auto function = reinterpret_cast<DllCanUnloadNowFunction>(symbol("DllCanUnloadNow"));
    return function ? function() : E_FAIL;
}

HRESULT Module::registerServer() const
{
    auto function = reinterpret_cast<DllRegisterServerFunction>(symbol("DllRegisterServer"));
    return function ? function() : E_FAIL;
}

IDispatch* Module::create(REFCLSID clsid) const
{
    IClassFactory* factory = nullptr;
    if (FAILED(getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory))) || !factory)
        return nullptr;
    IDispatch* object = nullptr;
    factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&object));
    factory->Release();
    return object;
}

Value Value::i2(short value)
{
    Value v;
    v.m_v.vt = VT_I2;
    v.m_v.iVal = value;
    return v;
}

Value Value::i4(LONG value)
{
    Value v;
    v.m_v.vt = VT_I4;
    v.m_v.lVal = value;
    return v;
}

Value Value::text(const std::string& ansi)
{
    Value v;
    v.m_v.vt = VT_BSTR;
    v.m_v.bstrVal = zendrik::automation::ansiToBstr(ansi);
    return v;
}

Value Value::bytes(const std::string& bytes)
{
    Value v;
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    if (!array)
        return v;
    if (!bytes.empty())
        std::memcpy(array->pvData, bytes.data(), bytes.size());
    v.m_v.vt = VT_ARRAY | VT_UI1;
    v.m_v.parray = array;
    return v;
}

Value Value::r8(double value)
{
    Value v;
    v.m_v.vt = VT_R8;
    v.m_v.dblVal = value;
    return v;
}

Value Value::boolean(bool value)
{
    Value v;
    v.m_v.vt = VT_BOOL;
    v.m_v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

std::optional<std::string> bytesOf(const Value& value)
{
    const VARIANT& v = value.get();
    if (v.vt != (VT_ARRAY | VT_UI1) || !v.parray)
        return std::nullopt;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(v.parray, &data)))
        return std::nullopt;
    std::string bytes(static_cast<const char*>(data), v.parray->rgsabound[0].cElements);
    SafeArrayUnaccessData(v.parray);
    return bytes;
}

Value Value::null()
{
    Value v;
    v.m_v.vt = VT_NULL;
    return v;
}

Value::Value(const Value& other)
{
    VariantInit(&m_v);
    VariantCopy(&m_v, &other.m_v);
}

DISPID memberId(IDispatch* object, const char* name)
{
    std::u16string wide(name, name + std::char_traits<char>::length(name));
    LPOLESTR names[] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
        return DISPID_UNKNOWN;
    return id;
}

namespace {

CallResult invoke(IDispatch* object, const char* name, std::vector<Value> args, WORD flags, bool put)
{
    CallResult out;
    const DISPID id = memberId(object, name);
    if (id == DISPID_UNKNOWN) {
        out.hr = DISP_E_UNKNOWNNAME;
        return out;
    }
    std::vector<VARIANT> reversed;
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        reversed.push_back(it->get());
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), put ? &named : nullptr, static_cast<UINT>(reversed.size()), put ? 1u : 0u};
    out.hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &out.result.get(), nullptr, &out.argErr);
    return out;
}

}  // namespace

CallResult call(IDispatch* object, const char* name, const std::vector<Value>& args, WORD flags)
{
    return invoke(object, name, args, flags, false);
}

CallResult put(IDispatch* object, const char* name, const Value& value)
{
    return invoke(object, name, {value}, DISPATCH_PROPERTYPUT, true);
}

}  // namespace servertest
