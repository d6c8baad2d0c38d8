// The host side of the server tests: the real library loaded with dlopen, objects made through
// its own DllGetClassObject, and late-bound calls by name through the dispatch interface.
#pragma once

#include "platform/automation.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace servertest {

// A loaded server library, unloaded when the object goes.
class Module {
public:
    explicit Module(const std::string& path);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    bool loaded() const { return m_handle != nullptr; }
    void* symbol(const char* name) const;

    HRESULT getClassObject(REFCLSID clsid, REFIID riid, void** object) const;
    HRESULT canUnloadNow() const;
    HRESULT registerServer() const;
    // A new object of the class as its dispatch interface (one reference), or null.
    IDispatch* create(REFCLSID clsid) const;

private:
    void* m_handle = nullptr;
};

// An argument or result value, cleared when it goes.
class Value {
public:
    Value() { VariantInit(&m_v); }
    static Value i2(short value);
    static Value i4(LONG value);
    static Value text(const std::string& ansi);
    // A byte array (VT_ARRAY | VT_UI1).
    static Value bytes(const std::string& bytes);
    static Value r8(double value);
    static Value boolean(bool value);
    static Value null();
    Value(const Value& other);
    ~Value() { VariantClear(&m_v); }
    Value& operator=(const Value&) = delete;

    VARIANT& get() { return m_v; }
    const VARIANT& get() const { return m_v; }

private:
    VARIANT m_v;
};

// The bytes of a VT_ARRAY | VT_UI1 value; nullopt for any other kind.
std::optional<std::string> bytesOf(const Value& value);

// The member id of `name`, or DISPID_UNKNOWN.
DISPID memberId(IDispatch* object, const char* name);

// Invokes `name` with the arguments in written order (first argument first).
struct CallResult {
    HRESULT hr = E_FAIL;
    Value result;
    UINT argErr = ~0u;
};
CallResult call(IDispatch* object, const char* name, const std::vector<Value>& args = {},
                WORD flags = DISPATCH_METHOD);
CallResult put(IDispatch* object, const char* name, const Value& value);

}  // namespace servertest
