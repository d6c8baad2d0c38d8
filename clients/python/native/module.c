/* automation._native: the Python client's one way into the client runtime. Objects are
 * created, their names looked up and their members invoked here; every call is one
 * IDispatch::Invoke with the arguments marshalled once, straight from the Python values. */
#include "values.h"

#include <dlfcn.h> /* dladdr: Python.h has asked for the GNU extensions */
#include <string.h>

/* libzbase's profile functions, which the package's `profile` module uses as the library does. */
UINT GetPrivateProfileIntA(const char* section, const char* key, int32_t fallback, const char* file);
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* file);

enum { STACK_ARGUMENTS = 8 };

/* One Invoke: what goes in and what comes back, by name. */
struct Call {
    IDispatch* object;
    DISPID member;
    WORD flags;
    UINT count;
    VARIANT* arguments; /* the last argument first, as Invoke wants them */
    struct Borrowed* borrowed; /* beside each argument */
    VARIANT result;
    EXCEPINFO exception;
    UINT argument_error;
    HRESULT hr;
};

static IDispatch* object_of(PyObject* pointer)
{
    IDispatch* object = (IDispatch*)PyLong_AsVoidPtr(pointer);
    if (!object && !PyErr_Occurred())
        PyErr_SetString(PyExc_ValueError, "automation: no object");
    return object;
}

static int is_argument_error(HRESULT hr)
{
    return hr == DISP_E_PARAMNOTFOUND || hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW
           || hr == (HRESULT)0x8002000F /* DISP_E_PARAMNOTOPTIONAL */;
}

/* Raises AutomationError(hr, what, index, description); index and description may be null. */
static PyObject* raise_error(HRESULT hr, PyObject* what, PyObject* index, PyObject* description)
{
    PyObject* error = PyObject_CallFunction(package.error, "kOOO", (unsigned long)(uint32_t)hr,
                                            what ? what : Py_None, index ? index : Py_None,
                                            description ? description : Py_None);
    if (error) {
        PyErr_SetObject((PyObject*)Py_TYPE(error), error);
        Py_DECREF(error);
    }
    return NULL;
}

static PyObject* raise_creation(HRESULT hr, const char* format, PyObject* name)
{
    PyObject* what = PyUnicode_FromFormat(format, name);
    if (!what)
        return NULL;
    raise_error(hr, what, NULL, NULL);
    Py_DECREF(what);
    return NULL;
}

/* The object's text of a DISP_E_EXCEPTION (filled in when asked), or None; frees the record's texts. */
static PyObject* exception_text(EXCEPINFO* info)
{
    if (info->pfnDeferredFillIn)
        info->pfnDeferredFillIn(info);
    PyObject* text = NULL;
    if (info->bstrDescription && SysStringLen(info->bstrDescription))
        text = text_from_units(info->bstrDescription, SysStringLen(info->bstrDescription));
    SysFreeString(info->bstrSource);
    SysFreeString(info->bstrDescription);
    SysFreeString(info->bstrHelpFile);
    memset(info, 0, sizeof *info);
    if (!text && PyErr_Occurred())
        PyErr_Clear();
    if (!text)
        Py_RETURN_NONE;
    return text;
}

/* Marshals `args` into call->arguments. A value that has no kind becomes the refusal the object
 * would give it (DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW for that argument). Returns the number
 * made, or -1 with an error set; made arguments are cleared by the caller either way. */
static Py_ssize_t fill_arguments(struct Call* call, PyObject* args, PyObject* what, int refuse_as_automation,
                                 Py_ssize_t* made)
{
    const Py_ssize_t count = PyTuple_Size(args);
    *made = 0;
    for (Py_ssize_t position = 0; position < count; ++position) {
        const Py_ssize_t slot = count - 1 - position;
        if (to_variant(PyTuple_GetItem(args, position), what, position, &call->arguments[slot],
                       &call->borrowed[slot]) == 0) {
            ++*made;
            continue;
        }
        const int overflow = PyErr_ExceptionMatches(PyExc_OverflowError);
        if (!refuse_as_automation || !(overflow || PyErr_ExceptionMatches(PyExc_TypeError)))
            return -1;
        PyObject *type, *value, *traceback;
        PyErr_Fetch(&type, &value, &traceback);
        PyErr_NormalizeException(&type, &value, &traceback);
        PyObject* reason = value ? PyObject_Str(value) : NULL;
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
        if (!reason)
            return -1;
        PyObject* index = PyLong_FromSsize_t(position);
        if (index)
            raise_error(overflow ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH, what, index, reason);
        Py_XDECREF(index);
        Py_DECREF(reason);
        return -1;
    }
    return count;
}

static void clear_arguments(struct Call* call, Py_ssize_t count, Py_ssize_t made)
{
    for (Py_ssize_t position = 0; position < made; ++position)
        clear_argument(&call->arguments[count - 1 - position], &call->borrowed[count - 1 - position]);
}

static void invoke(struct Call* call)
{
    const IID none = ZENDRIK_IID_NULL;
    DISPID named = DISPID_PROPERTYPUT;
    const int put = (call->flags & DISPATCH_PROPERTYPUT) != 0;
    DISPPARAMS params = {call->count ? call->arguments : NULL, put ? &named : NULL, call->count, put ? 1u : 0u};
    VariantInit(&call->result);
    memset(&call->exception, 0, sizeof call->exception);
    call->argument_error = 0xFFFFFFFFu;
    IDispatch* object = call->object;
    /* A member may wait (a read with a time-out): other Python threads run meanwhile. */
    Py_BEGIN_ALLOW_THREADS
    call->hr = object->lpVtbl->Invoke(object, call->member, &none, LOCALE_USER_DEFAULT, call->flags, &params,
                                      put ? NULL : &call->result, &call->exception, &call->argument_error);
    Py_END_ALLOW_THREADS
}

/* Runs one call with the Python arguments; raise_refusal: a refusal raises AutomationError
 * (else the caller reads call->hr). Returns 0, or -1 with an error set. */
static int run(struct Call* call, PyObject* args, PyObject* what, int raise_refusal)
{
    const Py_ssize_t count = PyTuple_Size(args);
    if (count < 0)
        return -1;
    if ((uint64_t)count > 0xFFFFu) {
        PyErr_SetString(PyExc_TypeError, "automation: too many arguments");
        return -1;
    }
    VARIANT stack[STACK_ARGUMENTS];
    struct Borrowed stack_borrowed[STACK_ARGUMENTS];
    const int on_stack = count <= STACK_ARGUMENTS;
    call->arguments = on_stack ? stack : PyMem_Calloc((size_t)count, sizeof(VARIANT));
    call->borrowed = on_stack ? stack_borrowed : PyMem_Calloc((size_t)count, sizeof(struct Borrowed));
    if (!call->arguments || !call->borrowed) {
        if (!on_stack) {
            PyMem_Free(call->arguments);
            PyMem_Free(call->borrowed);
        }
        PyErr_NoMemory();
        return -1;
    }
    call->count = (UINT)count;
    Py_ssize_t made = 0;
    int status = fill_arguments(call, args, what, raise_refusal, &made) < 0 ? -1 : 0;
    if (status == 0)
        invoke(call);
    clear_arguments(call, count, made);
    if (!on_stack) {
        PyMem_Free(call->arguments);
        PyMem_Free(call->borrowed);
    }
    call->arguments = NULL;
    call->borrowed = NULL;
    return status;
}

/* The error of a refused call, naming the argument as the caller wrote it. */
static PyObject* refusal(struct Call* call, PyObject* what)
{
    VariantClear(&call->result);
    PyObject* description = exception_text(&call->exception);
    PyObject* index = NULL;
    if (is_argument_error(call->hr) && call->argument_error < call->count)
        index = PyLong_FromUnsignedLong(call->count - 1 - call->argument_error);
    raise_error(call->hr, what, index, description);
    Py_XDECREF(index);
    Py_XDECREF(description);
    return NULL;
}

/* The object, member and flags of call() and invoke(), which share their first four
 * arguments; 0 with the exception set when they are not what those take. */
static int call_of(PyObject* const* args, Py_ssize_t nargs, Py_ssize_t wanted, const char* usage, struct Call* call)
{
    if (nargs != wanted || !PyTuple_Check(args[3])) {
        PyErr_SetString(PyExc_TypeError, usage);
        return 0;
    }
    call->object = object_of(args[0]);
    if (!call->object)
        return 0;
    call->member = (DISPID)PyLong_AsLong(args[1]);
    call->flags = (WORD)PyLong_AsLong(args[2]);
    return !PyErr_Occurred();
}

/* call(pointer, member, flags, args, what): the member's result, or AutomationError. */
static PyObject* native_call(PyObject* module, PyObject* const* args, Py_ssize_t nargs)
{
    struct Call call = {0};
    if (!call_of(args, nargs, 5, "call(pointer, member, flags, args, what)", &call))
        return NULL;
    if (run(&call, args[3], args[4], 1) < 0)
        return NULL;
    if (FAILED(call.hr))
        return refusal(&call, args[4]);
    return from_variant(&call.result);
}

/* invoke(pointer, member, flags, args): (HRESULT unsigned, result kind, result) of one raw call,
 * for tools and tests that look at what the object answers. */
static PyObject* native_invoke(PyObject* module, PyObject* const* args, Py_ssize_t nargs)
{
    struct Call call = {0};
    if (!call_of(args, nargs, 4, "invoke(pointer, member, flags, args)", &call))
        return NULL;
    if (run(&call, args[3], NULL, 0) < 0)
        return NULL;
    PyObject* description = exception_text(&call.exception);
    Py_XDECREF(description);
    const unsigned kind = call.result.vt;
    PyObject* value = from_variant(&call.result);
    if (!value)
        return NULL;
    return Py_BuildValue("(kIN)", (unsigned long)(uint32_t)call.hr, kind, value);
}

/* get_id(pointer, name): (HRESULT unsigned, member id). */
static PyObject* native_get_id(PyObject* module, PyObject* const* args, Py_ssize_t nargs)
{
    if (nargs != 2 || !PyUnicode_Check(args[1])) {
        PyErr_SetString(PyExc_TypeError, "get_id(pointer, name)");
        return NULL;
    }
    IDispatch* object = object_of(args[0]);
    if (!object)
        return NULL;
    BSTR name = text_to_bstr(args[1]);
    if (!name)
        return NULL;
    const IID none = ZENDRIK_IID_NULL;
    DISPID id = -1;
    const HRESULT hr = object->lpVtbl->GetIDsOfNames(object, &none, &name, 1, LOCALE_USER_DEFAULT, &id);
    SysFreeString(name);
    return Py_BuildValue("(ki)", (unsigned long)(uint32_t)hr, (int)id);
}

/* The CLSID a name means: "{...}" as it is written, a ProgID through the registry. */
static HRESULT class_of(PyObject* name, CLSID* clsid)
{
    BSTR text = text_to_bstr(name);
    if (!text)
        return E_OUTOFMEMORY;
    const HRESULT hr = text[0] == '{' ? CLSIDFromString(text, clsid) : CLSIDFromProgID(text, clsid);
    SysFreeString(text);
    return hr;
}

static int check_name(PyObject* name)
{
    if (PyUnicode_Check(name))
        return 0;
    PyObject* type = PyObject_Type(name);
    PyObject* type_name = type ? PyObject_GetAttrString(type, "__name__") : NULL;
    if (type_name)
        PyErr_Format(PyExc_TypeError,
                     "automation: a class is named by a str, a ProgID (\"V24Auto.Auto\") or a CLSID in braces, "
                     "not by a %U", type_name);
    Py_XDECREF(type_name);
    Py_XDECREF(type);
    return -1;
}

/* create(name): a new object's IDispatch pointer, by ProgID or CLSID text, through the registry. */
static PyObject* native_create(PyObject* module, PyObject* name)
{
    if (check_name(name) < 0)
        return NULL;
    CLSID clsid;
    HRESULT hr = class_of(name, &clsid);
    if (PyErr_Occurred())
        return NULL;
    if (FAILED(hr))
        return raise_creation(hr, "no class %R", name);
    const IID dispatch = ZENDRIK_IID_IDISPATCH;
    void* object = NULL;
    Py_BEGIN_ALLOW_THREADS
    hr = CoCreateInstance(&clsid, NULL, CLSCTX_INPROC_SERVER, &dispatch, &object);
    Py_END_ALLOW_THREADS
    if (FAILED(hr) || !object)
        return raise_creation(FAILED(hr) ? hr : E_POINTER, "cannot create %R", name);
    return PyLong_FromVoidPtr(object);
}

/* create_from_library(path, name): a new object's IDispatch pointer, of a class the server at
 * `path` serves, without the registry (zendrik_create_from_library). */
static PyObject* native_create_from_library(PyObject* module, PyObject* const* args, Py_ssize_t nargs)
{
    if (nargs != 2 || !PyUnicode_Check(args[0])) {
        PyErr_SetString(PyExc_TypeError, "create_from_library(path, name)");
        return NULL;
    }
    PyObject* name = args[1];
    if (check_name(name) < 0)
        return NULL;
    PyObject* path = PyUnicode_EncodeFSDefault(args[0]);
    if (!path)
        return NULL;
    BSTR text = text_to_bstr(name);
    if (!text) {
        Py_DECREF(path);
        return NULL;
    }
    const char* library = PyBytes_AsString(path);
    const IID dispatch = ZENDRIK_IID_IDISPATCH;
    void* object = NULL;
    HRESULT hr;
    Py_BEGIN_ALLOW_THREADS
    hr = zendrik_create_from_library(library, text, &dispatch, &object);
    Py_END_ALLOW_THREADS
    SysFreeString(text);
    Py_DECREF(path);
    if (FAILED(hr) || !object) {
        PyObject* what = PyUnicode_FromFormat("cannot create %R from %U", name, args[0]);
        if (what) {
            raise_error(FAILED(hr) ? hr : E_POINTER, what, NULL, NULL);
            Py_DECREF(what);
        }
        return NULL;
    }
    return PyLong_FromVoidPtr(object);
}

/* clsid_from_progid(progid): "{XXXXXXXX-...}". */
static PyObject* native_clsid_from_progid(PyObject* module, PyObject* name)
{
    if (check_name(name) < 0)
        return NULL;
    BSTR text = text_to_bstr(name);
    if (!text)
        return NULL;
    CLSID clsid;
    const HRESULT hr = CLSIDFromProgID(text, &clsid);
    SysFreeString(text);
    if (FAILED(hr))
        return raise_creation(hr, "no class %R", name);
    OLECHAR units[39];
    StringFromGUID2(&clsid, units, 39);
    return text_from_units(units, 38);
}

static PyObject* native_release(PyObject* module, PyObject* pointer)
{
    IDispatch* object = object_of(pointer);
    if (!object)
        return NULL;
    return PyLong_FromUnsignedLong(object->lpVtbl->Release(object));
}

static PyObject* native_free_unused_libraries(PyObject* module, PyObject* unused)
{
    CoFreeUnusedLibraries();
    Py_RETURN_NONE;
}

/* A text of a `(..., buffer, size)` entry point, asked again when it was cut; bytes (ANSI). */
static PyObject* asked_text(DWORD (*get)(void*, char*, DWORD), void* context)
{
    char small[256];
    DWORD length = get(context, small, sizeof small);
    if (length < sizeof small)
        return PyBytes_FromStringAndSize(small, length);
    for (;;) {
        const DWORD size = length + 1;
        char* large = PyMem_Malloc(size);
        if (!large)
            return PyErr_NoMemory();
        length = get(context, large, size);
        if (length < size) {
            PyObject* text = PyBytes_FromStringAndSize(large, length);
            PyMem_Free(large);
            return text;
        }
        PyMem_Free(large);
    }
}

static DWORD get_detail(void* context, char* buffer, DWORD size)
{
    (void)context;
    return zendrik_last_error_detail(buffer, size);
}

static DWORD get_error_text(void* context, char* buffer, DWORD size)
{
    return zendrik_error_text(*(DWORD*)context, buffer, size);
}

/* last_error(): (code, detail bytes) of the calling thread, left as they were. */
static PyObject* native_last_error(PyObject* module, PyObject* unused)
{
    const DWORD code = GetLastError();
    PyObject* detail = asked_text(get_detail, NULL);
    if (!detail)
        return NULL;
    return Py_BuildValue("(kN)", (unsigned long)code, detail);
}

/* error_text(code): the platform's English text of a last-error code (bytes, b"" for none). */
static PyObject* native_error_text(PyObject* module, PyObject* code)
{
    DWORD value = (DWORD)PyLong_AsUnsignedLongMask(code);
    if (PyErr_Occurred())
        return NULL;
    return asked_text(get_error_text, &value);
}

/* profile_int(section, key, default, file), all texts as ANSI bytes. */
static PyObject* native_profile_int(PyObject* module, PyObject* args)
{
    const char *section, *key, *file;
    int fallback;
    if (!PyArg_ParseTuple(args, "yyiy", &section, &key, &fallback, &file))
        return NULL;
    return PyLong_FromUnsignedLong(GetPrivateProfileIntA(section, key, fallback, file));
}

/* write_profile_string(section, key, value, file) -> bool. */
static PyObject* native_write_profile_string(PyObject* module, PyObject* args)
{
    const char *section, *key, *value, *file;
    if (!PyArg_ParseTuple(args, "yyyy", &section, &key, &value, &file))
        return NULL;
    return PyBool_FromLong(WritePrivateProfileStringA(section, key, value, file) != 0);
}

/* libzcomm's device map and scan, loaded when a script first asks (through the extension's run
 * path, so the copy beside the runtime): a script that only opens ports does not pay for it. */
struct Comm {
    DWORD (*map_entry)(int number, char* buffer, DWORD size);
    DWORD (*device_path)(int number, char* buffer, DWORD size);
    BOOL (*set_map_entry)(int number, const char* device);
    DWORD (*inventory)(char* buffer, DWORD size);
};

static const struct Comm* comm(void)
{
    static struct Comm functions;
    static int loaded;
    if (loaded)
        return &functions;
    /* Beside the runtime, wherever that is: named by full path, since an interposed dlopen
     * (a sanitizer's) would not search this extension's run path. */
    Dl_info runtime;
    char path[4096];
    const char* slash = dladdr((void*)CoFreeUnusedLibraries, &runtime) && runtime.dli_fname
                            ? strrchr(runtime.dli_fname, '/') : NULL;
    if (!slash || (size_t)(slash - runtime.dli_fname) + sizeof "/libzcomm.so.1" > sizeof path) {
        PyErr_SetString(PyExc_OSError, "automation: cannot tell where the client runtime was loaded from");
        return NULL;
    }
    memcpy(path, runtime.dli_fname, (size_t)(slash - runtime.dli_fname));
    strcpy(path + (slash - runtime.dli_fname), "/libzcomm.so.1");
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        PyErr_Format(PyExc_OSError, "automation: the comm library did not load: %s", reason ? reason : "?");
        return NULL;
    }
    *(void**)&functions.map_entry = dlsym(library, "zendrik_port_map_entry");
    *(void**)&functions.device_path = dlsym(library, "zendrik_port_device_path");
    *(void**)&functions.set_map_entry = dlsym(library, "zendrik_set_port_map_entry");
    *(void**)&functions.inventory = dlsym(library, "zendrik_serial_inventory");
    if (!functions.map_entry || !functions.device_path || !functions.set_map_entry || !functions.inventory) {
        PyErr_SetString(PyExc_OSError, "automation: the comm library lacks its device map functions");
        return NULL;
    }
    loaded = 1; /* never unloaded: the comm layer keeps process-wide state */
    return &functions;
}

struct PortText {
    DWORD (*get)(int number, char* buffer, DWORD size);
    int number;
};

static DWORD get_port_text(void* context, char* buffer, DWORD size)
{
    const struct PortText* text = context;
    return text->get(text->number, buffer, size);
}

static DWORD get_inventory(void* context, char* buffer, DWORD size)
{
    return ((const struct Comm*)context)->inventory(buffer, size);
}

static PyObject* port_text(PyObject* number, int device)
{
    const struct Comm* functions = comm();
    if (!functions)
        return NULL;
    struct PortText text = {device ? functions->device_path : functions->map_entry, (int)PyLong_AsLong(number)};
    if (PyErr_Occurred())
        return NULL;
    return asked_text(get_port_text, &text);
}

/* port_map_entry(number): the device mapped to COM<number> in ports.ini (bytes, b"" for none). */
static PyObject* native_port_map_entry(PyObject* module, PyObject* number)
{
    return port_text(number, 0);
}

/* port_device_path(number): the device COM<number> opens (bytes). */
static PyObject* native_port_device_path(PyObject* module, PyObject* number)
{
    return port_text(number, 1);
}

/* set_port_map_entry(number, device bytes or None) -> bool (None removes the entry). */
static PyObject* native_set_port_map_entry(PyObject* module, PyObject* args)
{
    int number;
    PyObject* path;
    if (!PyArg_ParseTuple(args, "iO", &number, &path))
        return NULL;
    const char* device = path == Py_None ? NULL : PyBytes_AsString(path);
    if (!device && path != Py_None)
        return NULL;
    const struct Comm* functions = comm();
    if (!functions)
        return NULL;
    return PyBool_FromLong(functions->set_map_entry(number, device) != 0);
}

/* serial_inventory(): the machine's serial devices, one tab-separated line each (bytes). */
static PyObject* native_serial_inventory(PyObject* module, PyObject* unused)
{
    const struct Comm* functions = comm();
    if (!functions)
        return NULL;
    return asked_text(get_inventory, (void*)functions);
}

/* setup(error, dispatch_type, adopt, takes_bytes): what the values need from the package. */
static PyObject* native_setup(PyObject* module, PyObject* args)
{
    PyObject *error, *dispatch_type, *adopt_function, *takes_bytes;
    if (!PyArg_ParseTuple(args, "OOOO", &error, &dispatch_type, &adopt_function, &takes_bytes))
        return NULL;
    Py_XDECREF(package.error);
    Py_XDECREF(package.dispatch_type);
    Py_XDECREF(package.adopt);
    Py_XDECREF(package.takes_bytes);
    package.error = Py_NewRef(error);
    package.dispatch_type = Py_NewRef(dispatch_type);
    package.adopt = Py_NewRef(adopt_function);
    package.takes_bytes = takes_bytes == Py_None ? NULL : Py_NewRef(takes_bytes);
    Py_RETURN_NONE;
}

static PyMethodDef methods[] = {
    {"setup", native_setup, METH_VARARGS, "setup(error, dispatch_type, adopt, takes_bytes)"},
    {"call", (PyCFunction)(void (*)(void))native_call, METH_FASTCALL,
     "call(pointer, member, flags, args, what): one Invoke; the result, or AutomationError"},
    {"invoke", (PyCFunction)(void (*)(void))native_invoke, METH_FASTCALL,
     "invoke(pointer, member, flags, args): (HRESULT, result kind, result) of one raw Invoke"},
    {"get_id", (PyCFunction)(void (*)(void))native_get_id, METH_FASTCALL,
     "get_id(pointer, name): (HRESULT, member id) from GetIDsOfNames"},
    {"create", native_create, METH_O, "create(name): a new object by ProgID or CLSID text, through the registry"},
    {"create_from_library", (PyCFunction)(void (*)(void))native_create_from_library, METH_FASTCALL,
     "create_from_library(path, name): a new object from the server at path, without the registry"},
    {"clsid_from_progid", native_clsid_from_progid, METH_O, "clsid_from_progid(progid): the CLSID text"},
    {"release", native_release, METH_O, "release(pointer): IUnknown::Release"},
    {"free_unused_libraries", native_free_unused_libraries, METH_NOARGS,
     "CoFreeUnusedLibraries: unloads servers that say they may go"},
    {"last_error", native_last_error, METH_NOARGS, "last_error(): (code, detail) of the calling thread"},
    {"error_text", native_error_text, METH_O, "error_text(code): the platform's text of a last-error code"},
    {"profile_int", native_profile_int, METH_VARARGS, "GetPrivateProfileIntA(section, key, default, file)"},
    {"write_profile_string", native_write_profile_string, METH_VARARGS,
     "WritePrivateProfileStringA(section, key, value, file)"},
    {"port_map_entry", native_port_map_entry, METH_O, "zendrik_port_map_entry(number)"},
    {"port_device_path", native_port_device_path, METH_O, "zendrik_port_device_path(number)"},
    {"set_port_map_entry", native_set_port_map_entry, METH_VARARGS, "zendrik_set_port_map_entry(number, device)"},
    {"serial_inventory", native_serial_inventory, METH_NOARGS, "zendrik_serial_inventory()"},
    {NULL, NULL, 0, NULL},
};

static struct PyModuleDef module_definition = {
    PyModuleDef_HEAD_INIT,
    "automation._native",
    "The client runtime as the automation package calls it: creation, names and Invoke.",
    -1,
    methods,
    NULL,
    NULL,
    NULL,
    NULL,
};

PyMODINIT_FUNC PyInit__native(void)
{
    return PyModule_Create(&module_definition);
}
