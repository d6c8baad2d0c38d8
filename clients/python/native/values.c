/* Python values to VARIANTs and back. */
#include "values.h"

#include <string.h>

struct Package package;

/* UTF-16 units of UTF-8 text that Python made, so well formed: four-byte sequences are pairs. */
static Py_ssize_t utf16_length(const unsigned char* utf8, Py_ssize_t size)
{
    Py_ssize_t units = 0;
    for (Py_ssize_t i = 0; i < size; ++i) {
        const unsigned char byte = utf8[i];
        if ((byte & 0xC0) != 0x80)
            units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

static void utf8_to_utf16(const unsigned char* utf8, Py_ssize_t size, OLECHAR* out)
{
    Py_ssize_t i = 0;
    while (i < size) {
        const unsigned char byte = utf8[i];
        uint32_t point;
        if (byte < 0x80) {
            point = byte;
            i += 1;
        } else if (byte < 0xE0) {
            point = (uint32_t)(byte & 0x1F) << 6 | (utf8[i + 1] & 0x3F);
            i += 2;
        } else if (byte < 0xF0) {
            point = (uint32_t)(byte & 0x0F) << 12 | (uint32_t)(utf8[i + 1] & 0x3F) << 6 | (utf8[i + 2] & 0x3F);
            i += 3;
        } else {
            point = (uint32_t)(byte & 0x07) << 18 | (uint32_t)(utf8[i + 1] & 0x3F) << 12
                    | (uint32_t)(utf8[i + 2] & 0x3F) << 6 | (utf8[i + 3] & 0x3F);
            i += 4;
        }
        if (point >= 0x10000) {
            point -= 0x10000;
            *out++ = (OLECHAR)(0xD800 | point >> 10);
            *out++ = (OLECHAR)(0xDC00 | (point & 0x3FF));
        } else {
            *out++ = (OLECHAR)point;
        }
    }
}

BSTR text_to_bstr(PyObject* text)
{
    Py_ssize_t size = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(text, &size);
    if (!utf8) {
        /* Lone surrogates have no UTF-8; they cross as the units they are. */
        PyErr_Clear();
        PyObject* units = PyUnicode_AsEncodedString(text, "utf-16-le", "surrogatepass");
        if (!units)
            return NULL;
        BSTR made = SysAllocStringLen((const OLECHAR*)PyBytes_AsString(units), (UINT)(PyBytes_Size(units) / 2));
        Py_DECREF(units);
        if (!made)
            PyErr_NoMemory();
        return made;
    }
    const Py_ssize_t length = utf16_length((const unsigned char*)utf8, size);
    if (length > 0x7FFFFFFF / (Py_ssize_t)sizeof(OLECHAR)) {
        PyErr_SetString(PyExc_OverflowError, "the text is too long for an automation string");
        return NULL;
    }
    BSTR made = SysAllocStringLen(NULL, (UINT)length);
    if (!made) {
        PyErr_NoMemory();
        return NULL;
    }
    utf8_to_utf16((const unsigned char*)utf8, size, made);
    return made;
}

PyObject* text_from_units(const OLECHAR* units, UINT length)
{
    if (!length)
        return PyUnicode_FromStringAndSize("", 0);
    int order = -1; /* little-endian, no byte-order mark */
    return PyUnicode_DecodeUTF16((const char*)units, (Py_ssize_t)length * 2, "surrogatepass", &order);
}

static int refuse(PyObject* value)
{
    PyObject* type = PyObject_Type(value);
    PyObject* name = type ? PyObject_GetAttrString(type, "__name__") : NULL;
    if (name)
        PyErr_Format(PyExc_TypeError, "cannot pass a %U", name);
    Py_XDECREF(name);
    Py_XDECREF(type);
    return -1;
}

enum { FADF_AUTO = 0x0001, FADF_FIXEDSIZE = 0x0010 };

static int is_bytes_like(PyObject* value)
{
    return PyBytes_Check(value) || PyByteArray_Check(value) || PyMemoryView_Check(value);
}

/* A byte array over the value's buffer: a descriptor of the host's own (FADF_AUTO, so the
 * runtime never frees it), valid until clear_argument gives the buffer back. */
static int borrow_bytes(PyObject* value, PyObject* what, Py_ssize_t index, VARIANT* variant,
                        struct Borrowed* borrowed)
{
    if (what && package.takes_bytes) {
        /* A text parameter would take bytes as UTF-16 units, which no script means. */
        PyObject* position = PyLong_FromSsize_t(index);
        PyObject* answer = position ? PyObject_CallFunctionObjArgs(package.takes_bytes, what, position, NULL) : NULL;
        Py_XDECREF(position);
        const int takes = answer ? PyObject_IsTrue(answer) : -1;
        Py_XDECREF(answer);
        if (takes < 0)
            return -1;
        if (!takes)
            return refuse(value);
    }
    if (PyObject_GetBuffer(value, &borrowed->view, PyBUF_SIMPLE) < 0) {
        if (PyErr_ExceptionMatches(PyExc_BufferError)) {
            PyErr_Clear();
            PyErr_SetString(PyExc_TypeError, "cannot pass a memoryview that is not contiguous");
        }
        return -1;
    }
    if ((uint64_t)borrowed->view.len > 0xFFFFFFFFu) {
        PyBuffer_Release(&borrowed->view);
        PyErr_SetString(PyExc_OverflowError, "more than 4 GiB of bytes");
        return -1;
    }
    borrowed->viewing = 1;
    memset(&borrowed->array, 0, sizeof borrowed->array);
    borrowed->array.cDims = 1;
    borrowed->array.fFeatures = FADF_AUTO | FADF_FIXEDSIZE;
    borrowed->array.cbElements = 1;
    borrowed->array.pvData = borrowed->view.buf;
    borrowed->array.rgsabound[0].cElements = (ULONG)borrowed->view.len;
    variant->vt = VT_ARRAY | VT_UI1;
    variant->u.parray = &borrowed->array;
    return 0;
}

void clear_argument(VARIANT* variant, struct Borrowed* borrowed)
{
    if (borrowed->viewing && variant->vt == (VT_ARRAY | VT_UI1) && variant->u.parray == &borrowed->array)
        VariantInit(variant); /* ours, on the stack: nothing to free but the view */
    else
        VariantClear(variant);
    if (borrowed->viewing) {
        PyBuffer_Release(&borrowed->view);
        borrowed->viewing = 0;
    }
}

int to_variant(PyObject* value, PyObject* what, Py_ssize_t index, VARIANT* variant, struct Borrowed* borrowed)
{
    VariantInit(variant);
    borrowed->viewing = 0;
    if (value == Py_None)
        return 0;
    if (PyBool_Check(value)) { /* before int: bool is an int */
        variant->vt = VT_BOOL;
        variant->u.boolVal = value == Py_True ? VARIANT_TRUE : VARIANT_FALSE;
        return 0;
    }
    if (PyLong_Check(value)) {
        int overflow = 0;
        const long long number = PyLong_AsLongLongAndOverflow(value, &overflow);
        if (overflow) {
            PyErr_Format(PyExc_OverflowError, "%S does not fit in 64 bits", value);
            return -1;
        }
        if (number == -1 && PyErr_Occurred())
            return -1;
        if (number >= INT32_MIN && number <= INT32_MAX) {
            variant->vt = VT_I4;
            variant->u.lVal = (LONG)number;
        } else {
            variant->vt = VT_I8;
            variant->u.llVal = number;
        }
        return 0;
    }
    if (PyFloat_Check(value)) {
        variant->vt = VT_R8;
        variant->u.dblVal = PyFloat_AsDouble(value);
        return 0;
    }
    if (PyUnicode_Check(value)) {
        BSTR text = text_to_bstr(value);
        if (!text)
            return -1;
        variant->vt = VT_BSTR;
        variant->u.bstrVal = text;
        return 0;
    }
    if (package.dispatch_type) {
        const int is_object = PyObject_IsInstance(value, package.dispatch_type);
        if (is_object < 0)
            return -1;
        if (is_object) {
            PyObject* pointer = PyObject_CallMethod(value, "_interface", NULL); /* raises for a closed one */
            if (!pointer)
                return -1;
            IDispatch* object = (IDispatch*)PyLong_AsVoidPtr(pointer);
            Py_DECREF(pointer);
            if (!object)
                return -1;
            object->lpVtbl->AddRef(object);
            variant->vt = VT_DISPATCH;
            variant->u.pdispVal = object;
            return 0;
        }
    }
    if (is_bytes_like(value))
        return borrow_bytes(value, what, index, variant, borrowed);
    return refuse(value);
}

static PyObject* adopt(IDispatch* object)
{
    PyObject* pointer = PyLong_FromVoidPtr(object);
    if (!pointer) {
        object->lpVtbl->Release(object);
        return NULL;
    }
    PyObject* made = PyObject_CallFunctionObjArgs(package.adopt, pointer, NULL);
    Py_DECREF(pointer);
    if (!made)
        object->lpVtbl->Release(object);
    return made;
}

PyObject* from_variant(VARIANT* variant)
{
    if (variant->vt & VT_BYREF) {
        const HRESULT hr = VariantCopyInd(variant, variant);
        if (FAILED(hr)) {
            VariantClear(variant);
            PyErr_Format(PyExc_TypeError, "automation: cannot read a by-reference result: 0x%08X", (unsigned)hr);
            return NULL;
        }
    }
    PyObject* result = NULL;
    const VARIANT value = *variant;
    VariantInit(variant); /* the value is ours now; whatever it owns is freed or handed on below */
    switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
        Py_RETURN_NONE;
    case VT_BOOL:
        return PyBool_FromLong(value.u.boolVal != 0);
    case VT_I1:
        return PyLong_FromLong((signed char)value.u.bVal);
    case VT_I2:
        return PyLong_FromLong(value.u.iVal);
    case VT_I4:
    case VT_INT:
    case VT_ERROR:
        return PyLong_FromLong(value.u.lVal);
    case VT_I8:
        return PyLong_FromLongLong(value.u.llVal);
    case VT_UI1:
        return PyLong_FromLong(value.u.bVal);
    case VT_UI2:
        return PyLong_FromLong((USHORT)value.u.iVal);
    case VT_UI4:
    case VT_UINT:
        return PyLong_FromUnsignedLong(value.u.ulVal);
    case VT_UI8:
        return PyLong_FromUnsignedLongLong(value.u.ullVal);
    case VT_R4:
        return PyFloat_FromDouble(value.u.fltVal);
    case VT_R8:
    case VT_DATE:
        return PyFloat_FromDouble(value.u.dblVal);
    case VT_CY: /* a 64-bit count of ten-thousandths */
        return PyFloat_FromDouble((double)value.u.llVal / 10000.0);
    case VT_BSTR:
        result = text_from_units(value.u.bstrVal, SysStringLen(value.u.bstrVal));
        SysFreeString(value.u.bstrVal);
        return result;
    case VT_ARRAY | VT_UI1: {
        SAFEARRAY* array = value.u.parray;
        if (!array)
            return PyBytes_FromStringAndSize("", 0);
        if (array->cDims == 1 && array->cbElements == 1)
            result = PyBytes_FromStringAndSize(array->pvData, array->rgsabound[0].cElements);
        else
            PyErr_SetString(PyExc_TypeError, "automation: an array result that is not a row of bytes");
        VARIANT owned = value;
        VariantClear(&owned);
        return result;
    }
    case VT_DISPATCH:
        if (!value.u.pdispVal)
            Py_RETURN_NONE;
        return adopt(value.u.pdispVal);
    case VT_UNKNOWN: {
        IUnknown* unknown = value.u.punkVal;
        if (!unknown)
            Py_RETURN_NONE;
        const IID dispatch = ZENDRIK_IID_IDISPATCH;
        IDispatch* object = NULL;
        const HRESULT hr = unknown->lpVtbl->QueryInterface(unknown, &dispatch, (void**)&object);
        unknown->lpVtbl->Release(unknown);
        if (FAILED(hr) || !object) {
            PyErr_SetString(PyExc_TypeError, "automation: the object has no dispatch interface");
            return NULL;
        }
        return adopt(object);
    }
    default: {
        VARIANT owned = value;
        VariantClear(&owned);
        PyErr_Format(PyExc_TypeError, "automation: unsupported result kind 0x%04X", (unsigned)value.vt);
        return NULL;
    }
    }
}
