"""Late-bound objects: members called and properties read and set by name."""

import atexit
import os
from _weakrefset import WeakSet  # weakref's own WeakSet, without weakref's import cost

from . import _native, _runtime as rt
from ._errors import DISP_E_BADPARAMCOUNT, DISP_E_MEMBERNOTFOUND, DISP_E_UNKNOWNNAME, AutomationError
from ._members_info import class_doc, class_name, class_rows, document_member, takes_bytes

_call = _native.call
# The package's own server file: in the wheel's libs folder, or beside the runtime.
SERVER = os.path.join(rt.LIBRARY_DIR, "zendrik.so")
_METHOD_FLAGS = rt.DISPATCH_METHOD | rt.DISPATCH_PROPERTYGET
_PROPERTYGET = rt.DISPATCH_PROPERTYGET
_PROPERTYPUT = rt.DISPATCH_PROPERTYPUT

# Objects still held at exit are released while the interpreter is whole.
_live = WeakSet()


@atexit.register
def _release_all():
    for obj in list(_live):
        obj.close()
    rt.CoFreeUnusedLibraries()


def _member(name, dispid, progid=None):
    """A method of one object's own class (see Dispatch._attach): found by plain attribute
    lookup and bound like any method, so a polling loop pays neither __getattr__ nor a new
    object per call, and the bound method keeps its object alive as before."""

    def member(self, *args):
        return _call(self.__dict__["_pointer"] or self._interface(), dispid, _METHOD_FLAGS, args, name)

    member.__name__ = member.__qualname__ = name
    return document_member(member, name, progid)


def _property(name, dispid):
    """A property of one object's own class: every read is a property get of the object."""

    def get(self):
        return _call(self.__dict__["_pointer"] or self._interface(), dispid, _PROPERTYGET, (), name)

    get.__name__ = get.__qualname__ = name
    return property(get)


class Dispatch:
    """An automation object created by ProgID ("V24Auto.Auto") or by CLSID text in braces.

    Attribute access first asks for a property; an object answers DISP_E_MEMBERNOTFOUND for
    a method, and the attribute is then a callable that runs it. Looking at a name therefore
    never runs a method. Names beginning with "_" are Python's own.
    """

    def __init__(self, name):
        self._attach(_native.create(name), name)

    @classmethod
    def _adopt(cls, pointer, name="<object>"):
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
            _native.release(pointer)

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
            hr, dispid = _native.get_id(self._interface(), name)
            if hr == DISP_E_UNKNOWNNAME:
                raise AttributeError("%r has no member %r" % (self._name, name))
            if hr & 0x80000000:
                raise AutomationError(hr, "cannot look up %r" % name)
            self._ids[key] = dispid
        return dispid

    def _call(self, dispid, flags, args, what):
        return _call(self._interface(), dispid, flags, args, what)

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


def create_from_library(name, library=None):
    """An object of the class `name` (a ProgID or a CLSID in braces) made by the server file
    `library` (a path; default SERVER, the package's own zendrik.so) without the registry, as
    side-by-side activation does: no zendrik-regsvr before, nothing read from or written to
    the registry. The ProgID is looked up in the server's class table beside it
    (zendrik.classes). The object is a Dispatch like any other."""
    path = SERVER if library is None else library
    if not isinstance(path, str):
        raise TypeError("automation: a server library is a path as a str, not a %s" % type(path).__name__)
    obj = Dispatch.__new__(Dispatch)
    obj._attach(_native.create_from_library(os.path.abspath(path), name), name)
    return obj


def call_from_any_thread(obj, name):
    """Calls a member without arguments that the object lets any thread call (a port's
    CancelRead while its own thread waits in Read). Each call marshals in a frame of its own
    and runs without the interpreter lock, so it never shares the state of the call it ends."""
    return obj._call(obj._dispid(name), _METHOD_FLAGS, (), name)


def clsid_from_progid(progid):
    return _native.clsid_from_progid(progid)


_native.setup(AutomationError, Dispatch, Dispatch._adopt, takes_bytes)
