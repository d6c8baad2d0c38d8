"""What dir() and help() say about an object's members, and what error messages say about a
member's parameters: read from _members, which the build derives from the README's tables."""

try:
    from ._members import CLASSES
except ImportError:  # a package copied without its build step: no tables, nothing described
    CLASSES = {}

# The README's words for a method's arguments: each parameter as a Python name and its kind.
_PARAMETERS = {
    "—": [],
    "text": [("text", "text")],
    "16-bit integer": [("value", "16-bit integer")],
    "32-bit integer": [("value", "32-bit integer")],
    "bytes or text": [("data", "bytes or text")],
    "bytes or text, 32-bit integer (both optional)": [("terminator", "bytes or text"),
                                                       ("max_count", "32-bit integer")],
}
_PROPERTY_WORDS = ("property", "read-only property")
# typing, inspect and collections are not imported for these: together they cost a script's
# start-up more than the rest of the package.
_PYTHON_TYPES = {"—": None, "Boolean": bool, "16-bit integer": int, "32-bit integer": int, "32-bit float": float,
                 "text": str, "bytes": bytes}


class MemberRow:
    __slots__ = ("name", "is_property", "read_only", "parameters", "result", "description")

    def __init__(self, name, is_property, parameters, result, description, read_only=False):
        self.name = name
        self.is_property = is_property
        self.read_only = read_only
        self.parameters = parameters  # [(Python name, README kind)]
        self.result = result          # README kind: "Boolean", "—", ...
        self.description = description


def _row(name, arguments, result, description):
    if arguments in _PROPERTY_WORDS:
        return MemberRow(name, True, [], result, description, read_only=arguments != "property")
    parameters = _PARAMETERS.get(arguments, [("value", arguments)])
    return MemberRow(name, False, parameters, result, description)


_BY_NAME: dict = {}
for _progid, (_python_name, _base, _rows) in CLASSES.items():
    for _entry in _rows:
        _BY_NAME.setdefault(_entry[0].lower(), _row(*_entry))


def member_row(name, progid=None):
    """The row of a member: of the class `progid` names (or its bases) when it has one by that
    name, else of any class (few names are shared, and those take the same arguments), or
    None."""
    if not name:
        return None
    for row in class_rows(progid) if progid else ():
        if row.name.lower() == name.lower():
            return row
    return _BY_NAME.get(name.lower())


def takes_bytes(name, index):
    """Whether argument `index` of the member `name` may be bytes: a parameter that takes
    them, a property, or a member without a table row."""
    row = member_row(name)
    if row is None or row.is_property:
        return True
    return index < len(row.parameters) and "bytes" in row.parameters[index][1]


def _class_of(name):
    """The ProgID a Dispatch was created with, matched as the runtime matches (any case)."""
    for progid in CLASSES:
        if name and progid.lower() == name.lower():
            return progid
    return None


def class_name(name):
    """The name of the typed stub's class of an object ("V24Auto"), else "Dispatch"."""
    progid = _class_of(name)
    return CLASSES[progid][0] if progid else "Dispatch"


def class_rows(name):
    """Every member of the class named `name`, its bases' first, in table order; [] when the
    class is not one of the tables' (an object made from a CLSID text or returned by a call)."""
    progid = _class_of(name)
    chain = []
    while progid:
        python_name, base, rows = CLASSES[progid]
        chain.insert(0, rows)
        progid = base
    return [_row(*entry) for rows in chain for entry in rows]


def _python_type(kind):
    if kind in _PYTHON_TYPES:
        return _PYTHON_TYPES[kind]
    from typing import Any  # only for a kind without a type of its own
    return Any


# Functions with the parameters' names, whose signature help() shows for a member through
# __wrapped__: the member itself takes *args.
def _without_parameters(self, /):
    pass


def _text(self, text, /):
    pass


def _value(self, value, /):
    pass


_STUBS = {(): _without_parameters, ("text",): _text, ("value",): _value}


def signature_stub(row):
    """A function whose signature is help()'s for the member: the parameters by name, the
    result as its Python type; None for parameters that no stub has."""
    stub = _STUBS.get(tuple(name for name, _ in row.parameters))
    if stub is None:
        return None
    annotated = type(stub)(stub.__code__, stub.__globals__, row.name)
    annotated.__annotations__ = {name: _python_type(kind) for name, kind in row.parameters}
    annotated.__annotations__["return"] = _python_type(row.result)
    return annotated


def describe(row):
    """One member as help() shows it: kind, parameters and result in the README's words."""
    if row.is_property:
        head = "%s: property, %s, %s" % (row.name, "read only" if row.read_only else "read and write", row.result)
    else:
        parameters = ", ".join("%s: %s" % (name, kind) for name, kind in row.parameters) or "no parameters"
        head = "%s(%s): method, %s; result %s" % (
            row.name, ", ".join(name for name, _ in row.parameters), parameters,
            "none" if row.result == "—" else row.result)
    return "%s\n    %s" % (head, row.description)


_CLASS_DOCS = {}


def class_doc(name):
    """The docstring of an object's own class: what help(obj) shows."""
    if name not in _CLASS_DOCS:
        _CLASS_DOCS[name] = _class_doc(name)
    return _CLASS_DOCS[name]


def _class_doc(name):
    rows = class_rows(name)
    if not rows:
        return ("An automation object (%s). Its members are found by name when used; "
                "this class has no member table." % name)
    progid = _class_of(name)
    lines = ["An object of %s (automation.Dispatch(%r)). Members (names match in any case):" % (progid, progid), ""]
    lines += [describe(row) for row in rows]
    lines += ["", "close() releases the object; so does the end of a with block."]
    return "\n".join(lines)


def document_member(function, name, progid=None):
    """Gives a learnt member's function its README text and signature, so that
    help(obj.OpenPort) shows them (the row of the object's own class where names are shared)."""
    row = member_row(name, progid)
    if row and not row.is_property:
        function.__doc__ = describe(row)
        stub = signature_stub(row)
        if stub is not None:
            function.__wrapped__ = stub
    return function
