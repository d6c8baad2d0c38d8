"""Late-bound objects: members called and properties read and set by name."""

import atexit
import codecs
import ctypes
from _weakrefset import WeakSet  # weakref's own WeakSet, without weakref's import cost
from ctypes import byref, c_uint32, c_void_p

from . import _runtime as rt
from ._errors import (ARGUMENT_ERRORS, DISP_E_BADPARAMCOUNT, DISP_E_MEMBERNOTFOUND, DISP_E_OVERFLOW,
                      DISP_E_TYPEMISMATCH, DISP_E_UNKNOWNNAME, AutomationError)
from ._members_info import class_doc, class_name, class_rows, document_member, takes_bytes

_INT32 = range(-2**31, 2**31)
_BYTES = (bytes, bytearray, memoryview)
_VT_BYTES = rt.VT_ARRAY | rt.VT_UI1
_INT64 = range(-2**63, 2**63)


def _to_variant(value, variant):
    """Fills a VARIANT that the caller clears afterwards."""
    rt.VariantInit(byref(variant))
    if value is None:
        return
    if isinstance(value, bool):  # before int: bool is an int
        variant.vt = rt.VT_BOOL
        variant.value.boolVal = -1 if value else 0
    elif isinstance(value, int):
        if value in _INT32:
            variant.vt = rt.VT_I4
            variant.value.lVal = value
        elif value in _INT64:
            variant.vt = rt.VT_I8
            variant.value.llVal = value
        else:
            raise OverflowError("%d does not fit in 64 bits" % value)
    elif isinstance(value, float):
        variant.vt = rt.VT_R8
        variant.value.dblVal = value
    elif isinstance(value, str):
        variant.value.bstrVal = rt.bstr(value)
        variant.vt = rt.VT_BSTR
    elif isinstance(value, _BYTES):
        variant.value.byref = rt.byte_array(value)
        variant.vt = _VT_BYTES
    elif isinstance(value, Dispatch):
        rt.add_ref(value._interface())
        variant.value.punkVal = value._interface()
        variant.vt = rt.VT_DISPATCH
    else:
        raise TypeError("cannot pass a %s" % type(value).__name__)


def _from_variant(variant):
    """The Python value of a result; takes over an object reference, frees nothing else."""
    vt = variant.vt
    v = variant.value
    if vt in (rt.VT_EMPTY, rt.VT_NULL):
        return None
    if vt == rt.VT_BOOL:
        return v.boolVal != 0
    if vt == rt.VT_BSTR:
        return rt.bstr_text(v.bstrVal)
    simple = {
        rt.VT_I1: "cVal", rt.VT_I2: "iVal", rt.VT_I4: "lVal", rt.VT_INT: "lVal",
        rt.VT_I8: "llVal", rt.VT_UI1: "bVal", rt.VT_UI2: "uiVal", rt.VT_UI4: "ulVal",
        rt.VT_UINT: "ulVal", rt.VT_UI8: "ullVal", rt.VT_R4: "fltVal", rt.VT_R8: "dblVal",
        rt.VT_DATE: "dblVal", rt.VT_ERROR: "scode",
    }
    if vt in simple:
        return getattr(v, simple[vt])
    if vt == rt.VT_CY:
        return v.llVal / 10000.0
    if vt == _VT_BYTES:
        return rt.array_bytes(v.byref)
    if vt in (rt.VT_DISPATCH, rt.VT_UNKNOWN):
        pointer = v.punkVal
        if not pointer:
            return None
        if vt == rt.VT_UNKNOWN:
            hr, dispatch = rt.query_interface(pointer, rt.IID_IDispatch)
            if hr < 0:
                raise TypeError("automation: the object has no dispatch interface")
            pointer = dispatch
        else:
            variant.vt = rt.VT_EMPTY  # the reference now belongs to the wrapper
        return Dispatch._adopt(pointer, "<object>")
    raise TypeError("automation: unsupported result kind 0x%04X" % vt)


def _check_bytes(args, what):
    """Bytes go only to a member whose table row takes them (or a member without a row):
    a text parameter would take them as UTF-16 units, which no script means."""
    for index, value in enumerate(args):
        if isinstance(value, _BYTES) and not takes_bytes(what, index):
            raise _about(TypeError("cannot pass a %s" % type(value).__name__), index)


def _refused(error, what, index):
    """A value Python cannot pass (argument `index`), reported as the object reports one it
    cannot take."""
    code = DISP_E_OVERFLOW if isinstance(error, OverflowError) else DISP_E_TYPEMISMATCH
    return AutomationError(code, what, index, str(error))


def _about(error, index):
    """`error`, marked with the index of the argument it is about."""
    error.argument = index
    return error


# Result kinds that own nothing: read without a VariantClear call.
_PLAIN = {rt.VT_EMPTY, rt.VT_NULL, rt.VT_BOOL, rt.VT_I1, rt.VT_I2, rt.VT_I4, rt.VT_INT, rt.VT_I8,
          rt.VT_UI1, rt.VT_UI2, rt.VT_UI4, rt.VT_UINT, rt.VT_UI8, rt.VT_R4, rt.VT_R8, rt.VT_DATE,
          rt.VT_ERROR, rt.VT_CY}


def _take_result(variant):
    if variant.vt in _PLAIN:
        value = _from_variant(variant)
        variant.vt = rt.VT_EMPTY
        return value
    try:
        if variant.vt & rt.VT_BYREF:
            rt.VariantCopyInd(byref(variant), byref(variant))
        return _from_variant(variant)
    finally:
        rt.VariantClear(byref(variant))


_FILL_IN = ctypes.CFUNCTYPE(rt.HRESULT, ctypes.POINTER(rt.EXCEPINFO))


def _exception_text(info):
    if info.pfnDeferredFillIn:  # the object fills in its texts only when asked
        _FILL_IN(info.pfnDeferredFillIn)(byref(info))
    text = rt.bstr_text(info.bstrDescription) or None
    for field in ("bstrSource", "bstrDescription", "bstrHelpFile"):
        rt.SysFreeString(getattr(info, field))
        setattr(info, field, None)  # the record is reused: a later failure must not free these again
    info.pfnDeferredFillIn = None
    return text


# Objects still held at exit are released while the interpreter is whole.
_live = WeakSet()


@atexit.register
def _release_all():
    for obj in list(_live):
        obj.close()
    rt.CoFreeUnusedLibraries()


_invoke_without_arguments = rt.DispatchCallWithoutArguments
_dispatch_call = rt.DispatchCall
_VT_BOOL = rt.VT_BOOL
_VT_EMPTY = rt.VT_EMPTY
_VT_I4 = rt.VT_I4
_VT_I8 = rt.VT_I8
_VT_R8 = rt.VT_R8
_VT_DISPATCH = rt.VT_DISPATCH
_VT_LPWSTR = rt.VT_LPWSTR
_METHOD_FLAGS = rt.DISPATCH_METHOD | rt.DISPATCH_PROPERTYGET
_PROPERTYGET = rt.DISPATCH_PROPERTYGET
_PROPERTYPUT = rt.DISPATCH_PROPERTYPUT
_MAX_FAST_ARGUMENTS = rt.DISPATCHFRAME_ARGUMENTS
_decode_utf16 = codecs.utf_16_le_decode
_encode_utf16 = codecs.utf_16_le_encode
_I32_MIN, _I32_MAX = -2**31, 2**31 - 1


def _member(name, dispid, progid=None):
    """A method of one object's own class (see Dispatch._attach): found by plain attribute
    lookup and bound like any method, so a polling loop pays neither __getattr__ nor a new
    object per call, and the bound method keeps its object alive as before."""

    def member(self, *args):
        state = self.__dict__
        if not args:
            # Without arguments (IsCharAvailable, ControlToWindows): the shortest foreign call,
            # into the frame's result and exception only. A call made from inside this one
            # finishes first, and this one's result is written after it, so they can share.
            buffers = state["_buffers"]
            pointer = state["_pointer"]
            if buffers is None or buffers.pointer != pointer:
                buffers = self._new_buffers()  # raises for a closed object
            hr = _invoke_without_arguments(pointer, dispid, buffers.result_address, buffers.info_address)
            if hr < 0:
                rt.VariantClear(byref(buffers.frame.result))
                raise AutomationError(hr, name, None, _exception_text(buffers.frame.exception))
            # A Boolean owns nothing and every Invoke sets the result afresh: it stays.
            if buffers.kind.value == _VT_BOOL:
                return buffers.boolean.value != 0
            return _take_result(buffers.frame.result)
        if len(args) > 1 or type(args[0]) is not str:
            return self._call(dispid, _METHOD_FLAGS, args, name)
        # One text (SendStr, the commonest call with arguments) straight into slot 0. The
        # argument slots are in use until the call ends: a nested call gets its own frame.
        buffers = state.pop("_buffers", None)
        pointer = state["_pointer"]
        if buffers is None or buffers.pointer != pointer:
            buffers = _CallBuffers(self._interface())
        try:
            units = _encode_utf16(args[0], "surrogatepass")[0]
            buffers.low0.value = 0
            buffers.length0.value = len(units) >> 1
            buffers.kind0.value = _VT_LPWSTR
            hr = _dispatch_call(pointer, dispid, _METHOD_FLAGS, 1, units, buffers.address)
            if hr < 0:
                buffers.fail(hr, name, 1)
            return buffers.result()
        finally:
            state["_buffers"] = buffers

    member.__name__ = member.__qualname__ = name
    return document_member(member, name, progid)


def _property(name, dispid):
    """A property of one object's own class: every read is a property get of the object."""

    def get(self):
        return self._call(dispid, _PROPERTYGET, (), name)

    get.__name__ = get.__qualname__ = name
    return property(get)


class _CallBuffers:
    """One DISPATCHFRAME and views of its fields, made once per object. A call with arguments
    takes the buffers from the object and gives them back afterwards, so a call made from
    inside it gets buffers of its own. Like the object, they serve one thread at a time."""

    __slots__ = ("pointer", "frame", "address", "result_address", "info_address", "kind", "low",
                 "real", "boolean", "int32", "text", "slots", "kind0", "low0", "length0", "arrays")

    TEXT_UNITS = 4096  # a longer text result comes back as a BSTR, read the slow way

    def __init__(self, pointer):
        self.pointer = pointer
        self.frame = rt.DISPATCHFRAME()
        self.address = ctypes.addressof(self.frame)
        self.result_address = self.address
        self.info_address = self.address + rt.DISPATCHFRAME.exception.offset
        text = (ctypes.c_char * (2 * self.TEXT_UNITS))()
        self.frame.text = ctypes.addressof(text)
        self.frame.textCapacity = self.TEXT_UNITS
        self.text = memoryview(text)  # keeps the array alive
        self.kind, self.low, self.real = self._views(self.address)
        self.boolean = ctypes.c_int16.from_address(self.address + 8)
        self.int32 = ctypes.c_int32.from_address(self.address + 8)
        self.slots = []
        arguments = self.address + rt.DISPATCHFRAME.arguments.offset
        for index in range(_MAX_FAST_ARGUMENTS):
            at = arguments + 24 * index
            self.slots.append(self._views(at) + (ctypes.c_int64.from_address(at + 16),))
        self.kind0, self.low0, _, self.length0 = self.slots[0]
        self.arrays = []  # byte arrays made for the arguments of the call under way

    @staticmethod
    def _views(at):
        """A variant's kind, its 64 bits of value as an integer and as a double."""
        return (ctypes.c_uint16.from_address(at), ctypes.c_int64.from_address(at + 8),
                ctypes.c_double.from_address(at + 8))

    def fill(self, args):
        """Writes the arguments, last first; the UTF-16 of all text arguments is returned as
        one block that the frame's text slots point into."""
        texts = None
        slot = len(args)
        for value in args:
            slot -= 1
            kind, low, real, length = self.slots[slot]
            if isinstance(value, str):
                units = _encode_utf16(value, "surrogatepass")[0]
                if texts is None:
                    low.value = 0
                    texts = units
                else:
                    low.value = len(texts) // 2
                    texts += units
                length.value = len(units) // 2
                kind.value = _VT_LPWSTR
            elif isinstance(value, bool):  # before int: bool is an int
                low.value = -1 if value else 0
                kind.value = _VT_BOOL
            elif isinstance(value, int):
                if _I32_MIN <= value <= _I32_MAX:
                    kind.value = _VT_I4
                elif value in _INT64:
                    kind.value = _VT_I8
                else:
                    raise _about(OverflowError("%d does not fit in 64 bits" % value), len(args) - 1 - slot)
                low.value = value
            elif isinstance(value, float):
                real.value = value
                kind.value = _VT_R8
            elif value is None:
                kind.value = _VT_EMPTY
            elif isinstance(value, _BYTES):
                low.value = rt.byte_array(value)
                self.arrays.append(low.value)
                kind.value = _VT_BYTES
            elif isinstance(value, Dispatch):
                low.value = value._interface()  # the call's own: the member adds a reference to keep it
                kind.value = _VT_DISPATCH
            else:
                raise _about(TypeError("cannot pass a %s" % type(value).__name__), len(args) - 1 - slot)
        return texts

    def release_arrays(self):
        while self.arrays:
            rt.SafeArrayDestroy(self.arrays.pop())

    def fail(self, hr, what, count):
        """Raises the error of a refused call, naming the argument (as the caller wrote it)."""
        frame = self.frame
        if self.kind.value != _VT_EMPTY:
            rt.VariantClear(byref(frame.result))
        description = _exception_text(frame.exception)
        index = None
        if (hr & 0xFFFFFFFF) in ARGUMENT_ERRORS and frame.argumentError < count:
            index = count - 1 - frame.argumentError
        raise AutomationError(hr, what, index, description)

    def result(self):
        """The Python value of the frame's result; the frame is left empty for the next call."""
        kind = self.kind
        vt = kind.value
        if vt == _VT_LPWSTR:
            kind.value = _VT_EMPTY
            return _decode_utf16(self.text[:2 * self.low.value], "surrogatepass")[0]
        if vt == _VT_BOOL:
            kind.value = _VT_EMPTY
            return self.boolean.value != 0
        if vt == _VT_EMPTY:
            return None
        if vt == _VT_I4:
            kind.value = _VT_EMPTY
            return self.int32.value
        return _take_result(self.frame.result)


class Dispatch:
    """An automation object created by ProgID ("V24Auto.Auto") or by CLSID text in braces.

    Attribute access first asks for a property; an object answers DISP_E_MEMBERNOTFOUND for
    a method, and the attribute is then a callable that runs it. Looking at a name therefore
    never runs a method. Names beginning with "_" are Python's own.
    """

    def __init__(self, name):
        _check_name(name)
        clsid = rt.GUID()
        text = rt.wide(name)
        if name.startswith("{"):
            hr = rt.CLSIDFromString(text, byref(clsid))
        else:
            hr = rt.CLSIDFromProgID(text, byref(clsid))
        if hr < 0:
            raise AutomationError(hr, "no class %r" % name)
        pointer = c_void_p()
        hr = rt.CoCreateInstance(byref(clsid), None, rt.CLSCTX_INPROC_SERVER,
                                 byref(rt.IID_IDispatch), byref(pointer))
        if hr < 0:
            raise AutomationError(hr, "cannot create %r" % name)
        self._attach(pointer.value, name)

    @classmethod
    def _adopt(cls, pointer, name):
        obj = cls.__new__(cls)
        obj._attach(pointer, name)
        return obj

    def _attach(self, pointer, name):
        # A class of its own, which learns the object's methods as they are first looked up.
        object.__setattr__(self, "__class__", type(class_name(name), (Dispatch,),
                                                   {"__module__": __name__, "__doc__": class_doc(name)}))
        object.__setattr__(self, "_pointer", pointer)
        object.__setattr__(self, "_name", name)
        object.__setattr__(self, "_ids", {})
        object.__setattr__(self, "_methods", set())
        object.__setattr__(self, "_buffers", None)
        _live.add(self)

    def _interface(self):
        pointer = self.__dict__.get("_pointer")
        if not pointer:
            raise ValueError("automation: the object %r was closed" % self.__dict__.get("_name"))
        return pointer

    def close(self):
        """Releases the object now; later use raises ValueError. Closing twice is harmless."""
        pointer = self.__dict__.get("_pointer")
        if pointer:
            object.__setattr__(self, "_pointer", None)
            rt.release(pointer)

    def __del__(self):
        try:
            self.close()
        except Exception:  # the interpreter may be tearing down modules
            pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __dir__(self):
        return sorted(set(object.__dir__(self)) | {row.name for row in class_rows(self.__dict__.get("_name"))})

    def __repr__(self):
        state = "" if self.__dict__.get("_pointer") else " closed"
        return "<automation.Dispatch %r%s>" % (self.__dict__.get("_name"), state)

    def _dispid(self, name):
        key = name.lower()
        dispid = self._ids.get(key)
        if dispid is None:
            hr, dispid = rt.get_id_of_name(self._interface(), name)
            if (hr & 0xFFFFFFFF) == DISP_E_UNKNOWNNAME:
                raise AttributeError("%r has no member %r" % (self._name, name))
            if hr < 0:
                raise AutomationError(hr, "cannot look up %r" % name)
            self._ids[key] = dispid
        return dispid

    def _invoke(self, dispid, flags, args, what, put=False):
        interface = self._interface()
        count = len(args)
        arguments = (rt.VARIANT * max(count, 1))()
        built = 0
        try:
            for position, value in enumerate(args):
                try:
                    if position == 0:
                        _check_bytes(args, what)
                    _to_variant(value, arguments[count - 1 - position])  # last argument first
                except (TypeError, OverflowError) as error:
                    raise _refused(error, what, position) from None
                built += 1
            named = rt.DISPID(rt.DISPID_PROPERTYPUT)
            params = rt.DISPPARAMS(ctypes.cast(arguments, ctypes.POINTER(rt.VARIANT)),
                                   ctypes.pointer(named) if put else None, count, 1 if put else 0)
            result = rt.VARIANT()
            info = rt.EXCEPINFO()
            arg_err = c_uint32(0xFFFFFFFF)
            hr = rt.invoke(interface, dispid, flags, params, None if put else byref(result), info,
                           arg_err)
        finally:
            for position in range(built):
                rt.VariantClear(byref(arguments[count - 1 - position]))
        if hr < 0:
            rt.VariantClear(byref(result))
            description = _exception_text(info)
            index = None
            if (hr & 0xFFFFFFFF) in ARGUMENT_ERRORS and arg_err.value < count:
                index = count - 1 - arg_err.value
            raise AutomationError(hr, what, index, description)
        return _take_result(result)

    def _new_buffers(self):
        buffers = _CallBuffers(self._interface())  # raises for a closed object
        object.__setattr__(self, "_buffers", buffers)
        return buffers

    def _call(self, dispid, flags, args, what):
        """A call through the object's DISPATCHFRAME: one foreign call, nothing made anew
        unless the buffers are in use (another thread, a call from inside a call)."""
        count = len(args)
        if count > _MAX_FAST_ARGUMENTS:
            return self._invoke(dispid, flags, args, what, put=bool(flags & _PROPERTYPUT))
        state = self.__dict__
        buffers = state.pop("_buffers", None)
        pointer = state["_pointer"]
        if buffers is None or buffers.pointer != pointer:
            buffers = _CallBuffers(self._interface())  # raises for a closed object
        try:
            try:
                _check_bytes(args, what)
                texts = buffers.fill(args)
            except (TypeError, OverflowError) as error:
                raise _refused(error, what, getattr(error, "argument", None)) from None
            hr = _dispatch_call(pointer, dispid, flags, count, texts, buffers.address)
            if hr < 0:
                buffers.fail(hr, what, count)
            return buffers.result()
        finally:
            buffers.release_arrays()
            state["_buffers"] = buffers

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        dispid = self._dispid(name)
        if dispid not in self._methods:
            try:
                value = self._call(dispid, _PROPERTYGET, (), name)
            except AutomationError as error:
                if error.hresult not in (DISP_E_MEMBERNOTFOUND, DISP_E_BADPARAMCOUNT):
                    raise
                self._methods.add(dispid)
            else:
                # A property stays a property: this spelling is now read without __getattr__.
                setattr(type(self), name, _property(name, dispid))
                return value
        # A method stays a method: this spelling is now found without a call.
        setattr(type(self), name, _member(name, dispid, self.__dict__.get("_name")))
        return getattr(self, name)

    def __setattr__(self, name, value):
        if name.startswith("_"):
            object.__setattr__(self, name, value)
            return
        self._call(self._dispid(name), _PROPERTYPUT, (value,), name)


def _check_name(name):
    if not isinstance(name, str):
        raise TypeError("automation: a class is named by a str, a ProgID (\"V24Auto.Auto\") or a CLSID in "
                        "braces, not by a %s" % type(name).__name__)


def clsid_from_progid(progid):
    _check_name(progid)
    clsid = rt.GUID()
    hr = rt.CLSIDFromProgID(rt.wide(progid), byref(clsid))
    if hr < 0:
        raise AutomationError(hr, "no class %r" % progid)
    buffer = ctypes.create_string_buffer(39 * 2)
    rt.StringFromGUID2(byref(clsid), buffer, 39)
    return buffer.raw[:38 * 2].decode("utf-16-le")
