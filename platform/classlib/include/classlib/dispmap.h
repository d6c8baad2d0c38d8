// Dispatch maps: the members that automation clients reach by name. A class declares
// DECLARE_DISPATCH_MAP() and defines its table, chained to its base's:
//
//     BEGIN_DISPATCH_MAP(CV24Auto, CCmdTarget)
//         DISP_PROPERTY(CV24Auto, "ReceiveBuffer", m_receiveBuffer, VT_VARIANT)
//         DISP_FUNCTION(CV24Auto, "OpenPort", OpenPort, VT_BOOL, VTS_NONE)
//         DISP_FUNCTION(CV24Auto, "SendChar", SendChar, VT_EMPTY, VTS_I2)
//         DISP_FUNCTION(CV24Auto, "SendStr", SendStr, VT_EMPTY, VTS_BSTR)
//         DISP_FUNCTION(CV24Auto, "GetVersion", GetVersion, VT_R4, VTS_NONE)
//     END_DISPATCH_MAP()
//
// The thunk of every entry is generated from the member's C++ signature; the VT_ result kind
// and the VTS_ parameter kinds say how values cross (BOOL and LONG are the same C++ type, so
// the kinds are needed) and are checked against the signature at compile time. Kinds:
//   parameters  VTS_I2 short, VTS_I4 LONG/int, VTS_BOOL BOOL, VTS_R4 float, VTS_R8 double,
//               VTS_UI1 BYTE, VTS_BSTR const char* / const CString& / CString (the client's
//               text converted to ANSI before the call), VTS_VARIANT const VARIANT& (a copy,
//               by-reference forms dereferenced)
//   results     VT_EMPTY (void), VT_BOOL (True -1 / False 0), VT_I2, VT_I4, VT_R4, VT_R8, VT_UI1,
//               VT_BSTR (CString, const char*, or a BSTR handed over), VT_VARIANT (VARIANT
//               handed over)
//   properties  DISP_PROPERTY on a member variable of any parameter kind above (a VARIANT
//               member: get returns a copy, put stores a copy); DISP_PROPERTY_EX with a get
//               member (R Get()) and a set member (void Set(T), or HRESULT Set(T) whose
//               failure fails the put) or nullptr for read-only.
//   optional    VTS_VARIANT_OPT: a trailing const VARIANT& that a caller may leave out.
// Member ids: low 16 bits the position in the class's own table (first entry 1), high 16 bits
// the level of the table counted from the object's own class (0).
#pragma once

#include "classlib/cmdtarget.h"
#include "classlib/cstring.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_UI1 "\x11"
// This platform's own: a VARIANT argument that a caller may leave out; only trailing ones are.
// A left-out argument arrives as VT_ERROR with DISP_E_PARAMNOTFOUND, as an argument passed as
// missing does.
#define VTS_VARIANT_OPT "\x7F"

namespace zendrik::classlib::disp {

inline constexpr VARTYPE kOptionalVariant = 0x7F;

// The VTS_ string of an entry as a compile-time list of kinds.
template <std::size_t N>
struct Kinds {
    VARTYPE kinds[N > 1 ? N - 1 : 1] = {};
    std::size_t count = 0;
    std::size_t required = 0;  // arguments before the first optional one
    constexpr Kinds(const char (&text)[N])
    {
        for (std::size_t i = 0; i + 1 < N; ++i) {
            kinds[i] = static_cast<unsigned char>(text[i]);
            if (kinds[i] != kOptionalVariant)
                required = i + 1;
        }
        count = N - 1;
    }
};

// A VARIANT that is cleared when it goes.
struct Value {
    VARIANT v;
    Value() { VariantInit(&v); }
    ~Value() { VariantClear(&v); }
    Value(const Value&) = delete;
    Value& operator=(const Value&) = delete;
};

// One C++ parameter type: which kinds it can take, and its value from a coerced VARIANT.
template <typename T>
struct Param {
    static constexpr bool accepts(VARTYPE) { return false; }
};

template <>
struct Param<short> {
    static constexpr bool accepts(VARTYPE vt) { return vt == VT_I2; }
    Value value;
    short get() const { return value.v.iVal; }
};
template <>
struct Param<BYTE> {
    static constexpr bool accepts(VARTYPE vt) { return vt == VT_UI1; }
    Value value;
    BYTE get() const { return value.v.bVal; }
};
template <>
struct Param<std::int32_t> {  // LONG, int and BOOL
    static constexpr bool accepts(VARTYPE vt) { return vt == VT_I4 || vt == VT_BOOL; }
    Value value;
    std::int32_t get() const { return value.v.vt == VT_BOOL ? (value.v.boolVal ? TRUE : FALSE) : value.v.lVal; }
};
template <>
struct Param<float> {
    static constexpr bool accepts(VARTYPE vt) { return vt == VT_R4; }
    Value value;
    float get() const { return value.v.fltVal; }
};
template <>
struct Param<double> {
    static constexpr bool accepts(VARTYPE vt) { return vt == VT_R8; }
    Value value;
    double get() const { return value.v.dblVal; }
};
template <>
struct Param<VARIANT> {
    static constexpr bool accepts(VARTYPE vt) { return vt == VT_VARIANT || vt == kOptionalVariant; }
    Value value;
    const VARIANT& get() const { return value.v; }
};
// Text: the member sees 8-bit ANSI, converted before the call and alive during it.
struct TextParam {
    static constexpr bool accepts(VARTYPE vt) { return vt == VT_BSTR; }
    Value value;
    std::string text;
    void prepare() { text = automation::bstrToAnsi(value.v.bstrVal); }
};
template <>
struct Param<const char*> : TextParam {
    const char* get() const { return text.c_str(); }
};
template <>
struct Param<CString> : TextParam {
    CString get() const { return CString(std::string_view(text)); }
};

template <typename T>
using ParamOf = Param<std::remove_cvref_t<T>>;

template <typename P>
HRESULT fetch(P& param, const DISPPARAMS& params, UINT position, VARTYPE vt, UINT* argErr)
{
    if (vt == kOptionalVariant) {
        if (position >= params.cArgs - params.cNamedArgs) {
            VariantInit(&param.value.v);
            param.value.v.vt = VT_ERROR;
            param.value.v.scode = DISP_E_PARAMNOTFOUND;
            return S_OK;
        }
        vt = VT_VARIANT;
    }
    const HRESULT hr = automation::getArgument(params, position, vt, param.value.v, argErr);
    if constexpr (std::is_base_of_v<TextParam, P>) {
        if (SUCCEEDED(hr))
            param.prepare();
    }
    return hr;
}

// A result of the member's C++ type as the VARIANT of kind `Ret`; owned results (BSTR,
// VARIANT) are freed when the caller wants no result.
template <VARTYPE Ret, typename R>
void store(R&& value, VARIANT* result)
{
    using T = std::remove_cvref_t<R>;
    if constexpr (Ret == VT_VARIANT) {
        static_assert(std::is_same_v<T, VARIANT>, "a VT_VARIANT result is a VARIANT");
        if (result)
            *result = value;
        else
            VariantClear(&value);
    } else if constexpr (Ret == VT_BSTR) {
        BSTR text = nullptr;
        if constexpr (std::is_same_v<T, BSTR>)
            text = value;
        else if constexpr (std::is_same_v<T, CString>)
            text = automation::ansiToBstr(value.view());
        else {
            static_assert(std::is_convertible_v<T, const char*>, "a VT_BSTR result is a CString, a const char* or a BSTR");
            const char* ansi = value;
            text = automation::ansiToBstr(ansi ? ansi : "");
        }
        if (result) {
            result->vt = VT_BSTR;
            result->bstrVal = text;
        } else {
            SysFreeString(text);
        }
    } else if (result) {
        result->vt = Ret;
        if constexpr (Ret == VT_BOOL) {
            static_assert(std::is_integral_v<T>, "a VT_BOOL result is a BOOL");
            result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        } else if constexpr (Ret == VT_I2) {
            static_assert(std::is_same_v<T, short>, "a VT_I2 result is a short");
            result->iVal = value;
        } else if constexpr (Ret == VT_I4) {
            static_assert(std::is_same_v<T, std::int32_t>, "a VT_I4 result is a LONG");
            result->lVal = value;
        } else if constexpr (Ret == VT_UI1) {
            static_assert(std::is_same_v<T, BYTE>, "a VT_UI1 result is a BYTE");
            result->bVal = value;
        } else if constexpr (Ret == VT_R4) {
            static_assert(std::is_same_v<T, float>, "a VT_R4 result is a float");
            result->fltVal = value;
        } else if constexpr (Ret == VT_R8) {
            static_assert(std::is_same_v<T, double>, "a VT_R8 result is a double");
            result->dblVal = value;
        } else {
            static_assert(Ret == VT_BOOL, "unsupported result kind");
        }
    }
}

template <typename C>
C* object(CCmdTarget* target)
{
    static_assert(std::is_base_of_v<CCmdTarget, C>, "dispatch members belong to a CCmdTarget class");
    return static_cast<C*>(target);
}

template <auto Pfn, VARTYPE Ret, Kinds Params>
struct Method {
    template <typename C, typename R, typename... A, std::size_t... I>
    static HRESULT run(R (C::*)(A...), std::index_sequence<I...>, CCmdTarget* target, DISPPARAMS& params,
                       VARIANT* result, [[maybe_unused]] UINT* argErr)
    {
        static_assert(sizeof...(A) == Params.count, "the VTS_ list does not match the member's parameter count");
        static_assert((ParamOf<A>::accepts(Params.kinds[I]) && ...), "a VTS_ kind does not match the member's parameter type");
        static_assert(std::is_void_v<R> == (Ret == VT_EMPTY), "VT_EMPTY is the result kind of a void member, and only of it");
        if (params.cArgs > sizeof...(A) || params.cArgs < Params.required)
            return DISP_E_BADPARAMCOUNT;
        [[maybe_unused]] std::tuple<ParamOf<A>...> values;
        [[maybe_unused]] HRESULT hr = S_OK;
        ((SUCCEEDED(hr) ? (hr = fetch(std::get<I>(values), params, static_cast<UINT>(I), Params.kinds[I], argErr)) : hr), ...);
        if (FAILED(hr))
            return hr;
        C* self = object<C>(target);
        if constexpr (std::is_void_v<R>)
            (self->*Pfn)(std::get<I>(values).get()...);
        else
            store<Ret>((self->*Pfn)(std::get<I>(values).get()...), result);
        return S_OK;
    }
    template <typename C, typename R, typename... A>
    static HRESULT runMember(R (C::*pfn)(A...), CCmdTarget* target, DISPPARAMS& params, VARIANT* result, UINT* argErr)
    {
        return run(pfn, std::index_sequence_for<A...>(), target, params, result, argErr);
    }
    static HRESULT invoke(CCmdTarget* target, AfxDispatchOp, DISPPARAMS& params, VARIANT* result, UINT* argErr)
    {
        return runMember(Pfn, target, params, result, argErr);
    }
};

// The assigned value of a property put: the one argument, named DISPID_PROPERTYPUT.
inline DISPPARAMS putValue(DISPPARAMS& params) { return DISPPARAMS{params.rgvarg, nullptr, 1, 0}; }

template <auto Member, VARTYPE Type>
struct Property {
    template <typename C, typename T>
    static HRESULT run(T C::*, CCmdTarget* target, AfxDispatchOp op, DISPPARAMS& params, VARIANT* result, UINT* argErr)
    {
        static_assert(ParamOf<T>::accepts(Type), "the VT_ kind does not match the member variable's type");
        T& member = object<C>(target)->*Member;
        if (op == AfxDispatchOp::Get) {
            if constexpr (std::is_same_v<T, VARIANT>)
                return result ? VariantCopy(result, &member) : S_OK;
            else if constexpr (std::is_same_v<T, CString>)
                store<VT_BSTR>(member, result);
            else
                store<Type>(T(member), result);
            return S_OK;
        }
        DISPPARAMS value = putValue(params);
        ParamOf<T> param;
        if (const HRESULT hr = fetch(param, value, 0, Type, argErr); FAILED(hr))
            return hr;
        if constexpr (std::is_same_v<T, VARIANT>) {
            VariantClear(&member);
            member = param.value.v;  // the fetched copy moves into the member
            VariantInit(&param.value.v);
        } else {
            member = param.get();
        }
        return S_OK;
    }
    static HRESULT invoke(CCmdTarget* target, AfxDispatchOp op, DISPPARAMS& params, VARIANT* result, UINT* argErr)
    {
        return run(Member, target, op, params, result, argErr);
    }
};

// A set member may answer with an HRESULT (HRESULT Set(T)): a value the object cannot take
// then fails the put with that code, as a property of the platform's own objects can.
template <typename C, typename R, typename T>
constexpr bool returnsHresultOf(R (C::*)(T)) { return std::is_same_v<R, HRESULT>; }
template <typename F>
constexpr bool returnsHresult(F pfn)
{
    if constexpr (std::is_member_function_pointer_v<F>)
        return returnsHresultOf(pfn);
    else
        return false;
}

template <auto Set, VARTYPE Type>
struct PutChecked {
    template <typename C, typename T>
    static HRESULT run(HRESULT (C::*)(T), CCmdTarget* target, DISPPARAMS& value, UINT* argErr)
    {
        static_assert(ParamOf<T>::accepts(Type), "the VT_ kind does not match the set member's parameter");
        ParamOf<T> param;
        if (const HRESULT hr = fetch(param, value, 0, Type, argErr); FAILED(hr))
            return hr;
        return (object<C>(target)->*Set)(param.get());
    }
    static HRESULT invoke(CCmdTarget* target, DISPPARAMS& value, UINT* argErr) { return run(Set, target, value, argErr); }
};

template <auto Get, auto Set, VARTYPE Type>
struct PropertyEx {
    static HRESULT invoke(CCmdTarget* target, AfxDispatchOp op, DISPPARAMS& params, VARIANT* result, UINT* argErr)
    {
        if (op == AfxDispatchOp::Get)
            return Method<Get, Type, Kinds<1>("")>::invoke(target, op, params, result, argErr);
        if constexpr (std::is_null_pointer_v<decltype(Set)>) {
            return DISP_E_MEMBERNOTFOUND;
        } else {
            DISPPARAMS value = putValue(params);
            if constexpr (returnsHresult(Set))
                return PutChecked<Set, Type>::invoke(target, value, argErr);
            else
                return Method<Set, VT_EMPTY, Kinds<2>({static_cast<char>(Type), '\0'})>::invoke(target, op, value,
                                                                                                 nullptr, argErr);
        }
    }
};

}  // namespace zendrik::classlib::disp

#define BEGIN_DISPATCH_MAP(theClass, baseClass) \
    const AFX_DISPMAP* theClass::GetDispatchMap() const { return GetThisDispatchMap(); } \
    const AFX_DISPMAP* PASCAL theClass::GetThisDispatchMap() \
    { \
        using TheBaseClass = baseClass; \
        static const AFX_DISPMAP_ENTRY _dispatchEntries[] = {

#define END_DISPATCH_MAP() \
            {nullptr, AFX_DISPMAP_ENTRY::Method, nullptr}}; \
        static const AFX_DISPMAP dispatchMap = {&TheBaseClass::GetThisDispatchMap, &_dispatchEntries[0], \
                                                static_cast<UINT>(std::size(_dispatchEntries) - 1)}; \
        return &dispatchMap; \
    }

#define DISP_FUNCTION(theClass, szExternalName, pfnMember, vtRetVal, vtsParams) \
    {szExternalName, AFX_DISPMAP_ENTRY::Method, \
     &::zendrik::classlib::disp::Method<&theClass::pfnMember, vtRetVal, \
                                        ::zendrik::classlib::disp::Kinds(vtsParams)>::invoke},

#define DISP_PROPERTY(theClass, szExternalName, memberName, vtPropType) \
    {szExternalName, AFX_DISPMAP_ENTRY::Property, \
     &::zendrik::classlib::disp::Property<&theClass::memberName, vtPropType>::invoke},

#define DISP_PROPERTY_EX(theClass, szExternalName, pfnGet, pfnSet, vtPropType) \
    {szExternalName, AFX_DISPMAP_ENTRY::Property, \
     &::zendrik::classlib::disp::PropertyEx<&theClass::pfnGet, &theClass::pfnSet, vtPropType>::invoke},

#define DISP_PROPERTY_READONLY(theClass, szExternalName, pfnGet, vtPropType) \
    {szExternalName, AFX_DISPMAP_ENTRY::Property, \
     &::zendrik::classlib::disp::PropertyEx<&theClass::pfnGet, nullptr, vtPropType>::invoke},
