"""Derives the Python client's member metadata and its typed stub from the README's member
tables (the tables under the "### `ProgID`" headings, which a test holds against the objects),
so the tables live in one place.

    member_tables.py README.md OUTPUT_FOLDER

writes OUTPUT_FOLDER/_members.py (for dir() and help()) and OUTPUT_FOLDER/__init__.pyi (from
automation/__init__.pyi.in beside this script). The build runs it at configure time."""

import os
import re
import sys
import textwrap

# Each class, the Python name of its stub class and its base, nearest first.
CLASSES = {
    "V24Auto.Auto": ("V24Auto", None),
    "Zendrik.V24Auto2": ("V24Auto2", "V24Auto.Auto"),
    "Zendrik.V24Auto3": ("V24Auto3", "Zendrik.V24Auto2"),
    "Zendrik.V24Port": ("V24Port", None),
}
# The README's words for arguments and results, as Python parameters and types.
_BYTES_OR_TEXT = "bytes | bytearray | memoryview | str"
ARGUMENTS = {"—": [], "text": [("text", "str")], "16-bit integer": [("value", "int")],
             "32-bit integer": [("value", "int")], "bytes or text": [("data", _BYTES_OR_TEXT)],
             "bytes or text, 32-bit integer (both optional)": [("terminator", _BYTES_OR_TEXT + " = ..."),
                                                               ("max_count", "int = ...")]}
RESULTS = {"—": "None", "Boolean": "bool", "16-bit integer": "int", "32-bit integer": "int", "32-bit float": "float",
           "any": "Any", "text": "str", "bytes": "bytes"}
PROPERTIES = ("property", "read-only property")


def parse(readme_text):
    """{ProgID: [(name, arguments, result, description)]} in table order."""
    tables, current = {}, None
    for line in readme_text.splitlines():
        if line.startswith("#"):
            match = re.match(r"### `([\w.]+)`", line)
            current = match[1] if match and match[1] in CLASSES else None
        elif current and line.startswith("| `"):
            cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
            name, arguments, result, description = cells[0].strip("`"), cells[1], cells[2], cells[3]
            if arguments not in PROPERTIES and arguments not in ARGUMENTS or result not in RESULTS:
                raise ValueError("README: unknown kind in the row of %s: %r, %r" % (name, arguments, result))
            tables.setdefault(current, []).append((name, arguments, result, description))
    missing = sorted(set(CLASSES) - set(tables))
    if missing:
        raise ValueError("README: no member table for %s" % ", ".join(missing))
    return tables


def members_module(tables):
    lines = ['"""The members of each class, derived from the README\'s member tables by',
             'clients/python/member_tables.py at build time. Do not edit."""', "",
             "# ProgID: (stub class, base ProgID or None, [(member, arguments, result, description)])",
             "CLASSES = {"]
    for progid, (python_name, base) in CLASSES.items():
        lines.append("    %r: (%r, %r, [" % (progid, python_name, base))
        for row in tables[progid]:
            lines.append("        %r," % (row,))
        lines.append("    ]),")
    lines.append("}")
    return "\n".join(lines) + "\n"


def _docstring(text, indent):
    text = text.replace("\\", "\\\\").replace('"""', '\\"\\"\\"')
    lines = textwrap.wrap(text, 96 - len(indent) - 3)
    if len(lines) == 1:
        return '%s"""%s"""' % (indent, lines[0])
    return "\n".join(['%s"""%s' % (indent, lines[0])] + [indent + line for line in lines[1:]] + [indent + '"""'])


def class_stubs(tables):
    out = []
    for progid, (python_name, base) in CLASSES.items():
        parent = CLASSES[base][0] if base else "Dispatch"
        out.append("class %s(%s):" % (python_name, parent))
        out.append(_docstring("An object of %s (automation.Dispatch(%r))." % (progid, progid), "    "))
        for name, arguments, result, description in tables[progid]:
            if arguments in PROPERTIES:
                out.append("    %s: %s" % (name, RESULTS[result]))
                out.append(_docstring(description, "    "))
                continue
            parameters = "".join(", %s: %s" % parameter for parameter in ARGUMENTS[arguments])
            slash = ", /" if ARGUMENTS[arguments] else ""
            out.append("    def %s(self%s%s) -> %s:" % (name, parameters, slash, RESULTS[result]))
            out.append(_docstring(description, "        "))
        if base is None:
            # The typed classes give up the catch-all, so that a misspelt member is reported.
            out.append("    __getattr__: None  # type: ignore[misc, assignment]")
        out.append("")
    return "\n".join(out)


def dispatch_overloads():
    out = []
    for progid, (python_name, _) in CLASSES.items():
        out.append("    @overload")
        out.append("    def __new__(cls, name: Literal[%r]) -> %s: ..." % (progid, python_name))
    return "\n".join(out)


def library_overloads():
    """create_from_library typed as Dispatch is: by the ProgID, the class of its table."""
    out = []
    for progid, (python_name, _) in CLASSES.items():
        out.append("@overload")
        out.append("def create_from_library(name: Literal[%r], library: Optional[str] = ...) -> %s: ..."
                   % (progid, python_name))
    return "\n".join(out)


def main(readme, folder):
    with open(readme, encoding="utf-8") as file:
        tables = parse(file.read())
    template_path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "automation", "__init__.pyi.in")
    with open(template_path, encoding="utf-8") as file:
        stub = file.read()
    stub = stub.replace("@DISPATCH_OVERLOADS@", dispatch_overloads()).replace("@CLASSES@", class_stubs(tables))
    stub = stub.replace("@LIBRARY_OVERLOADS@", library_overloads())
    os.makedirs(folder, exist_ok=True)
    for name, text in (("_members.py", members_module(tables)), ("__init__.pyi", stub)):
        path = os.path.join(folder, name)
        with open(path + ".tmp", "w", encoding="utf-8") as file:
            file.write(text)
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: member_tables.py README.md OUTPUT_FOLDER")
    main(sys.argv[1], sys.argv[2])
