/* Python values and VARIANTs: the one place where the client turns one into the other. */
#ifndef ZENDRIK_PYTHON_VALUES_H
#define ZENDRIK_PYTHON_VALUES_H

#define PY_SSIZE_T_CLEAN
#define Py_LIMITED_API 0x030B0000
#include <Python.h>

#include <zendrik/automation.h>

/* What the values need from the package, handed over once by setup(). */
struct Package {
    PyObject* error;          /* AutomationError(hresult, what, arg_index, description) */
    PyObject* dispatch_type;  /* automation.Dispatch */
    PyObject* adopt;          /* adopt(pointer) -> Dispatch that owns the reference */
    PyObject* takes_bytes;    /* takes_bytes(what, index) -> bool, or None for "always" */
};
extern struct Package package;

/* What an argument borrows from its Python value for the length of one call: bytes cross as a
 * byte array described here over the value's own buffer, not copied. */
struct Borrowed {
    SAFEARRAY array;
    Py_buffer view;
    int viewing;
};

/* Fills a VARIANT (VariantInit first) from a Python value, argument `index` of the member
 * `what` (NULL: any member takes bytes); the caller clears it with clear_argument. -1 with
 * TypeError or OverflowError for a value that has no kind, MemoryError when out of memory. */
int to_variant(PyObject* value, PyObject* what, Py_ssize_t index, VARIANT* variant, struct Borrowed* borrowed);
void clear_argument(VARIANT* variant, struct Borrowed* borrowed);

/* The Python value of a result, which it takes over: the variant is empty afterwards. */
PyObject* from_variant(VARIANT* variant);

/* A new BSTR of a str, written straight from the str's UTF-8 (no UTF-16 copy in between). */
BSTR text_to_bstr(PyObject* text);
PyObject* text_from_units(const OLECHAR* units, UINT length);

#endif
