"""Reads what `zendrik-inspect SOCKET list` prints: one line per top-level window, each of its
controls below it indented by two blanks, in the form tools/inspector/README.md describes.
The one reader of that output for every Python test."""

import re

_QUOTED = r'"(?:[^"\\]|\\.)*"'
_LINE = re.compile(r'^(?P<indent>  )?(?P<hwnd>\S+) (?P<cls>\S+) id=(?P<id>-?\d+) (?P<text>' + _QUOTED + r') '
                   r'(?P<visible>visible|hidden)(?P<disabled> disabled)?(?P<checked> checked)? '
                   r'rect=(?P<rect>-?\d+,-?\d+,-?\d+,-?\d+)'
                   r'(?: selection=(?P<selection>-?\d+)(?P<items>(?: ' + _QUOTED + r')*))?$')
_ESCAPES = {"n": "\n", "r": "\r", "t": "\t"}


def unquote(quoted):
    """The text inside a quoted field, its backslash escapes undone."""
    return re.sub(r"\\(.)", lambda m: _ESCAPES.get(m[1], m[1]), quoted[1:-1])


class Element:
    """A window or control as listed; a window's controls by id (the first of an id wins, as
    in template order) and in listed order."""

    def __init__(self, match):
        self.hwnd = match["hwnd"]
        self.cls = match["cls"]
        self.id = int(match["id"])
        self.text = unquote(match["text"])
        self.visible = match["visible"] == "visible"
        self.enabled = not match["disabled"]
        self.checked = bool(match["checked"])
        self.rect = tuple(int(v) for v in match["rect"].split(","))
        self.selection = int(match["selection"]) if match["selection"] is not None else None
        self.items = [unquote(item) for item in re.findall(_QUOTED, match["items"] or "")]
        self.controls = {}
        self.children = []

    def control(self, control_id):
        return self.controls[control_id]

    def __repr__(self):
        return "<%s %s id=%d %r>" % (self.hwnd, self.cls, self.id, self.text)


def parse_list(output):
    """The top-level windows in the order listed. A line that is not in the documented form
    raises ValueError, so a change of the format cannot pass unseen."""
    windows = []
    for number, line in enumerate(output.splitlines(), 1):
        match = _LINE.match(line)
        if not match:
            raise ValueError("line %d is not a listed window or control: %r" % (number, line))
        element = Element(match)
        if not match["indent"]:
            windows.append(element)
        elif not windows:
            raise ValueError("line %d is a control before any window: %r" % (number, line))
        else:
            windows[-1].children.append(element)
            windows[-1].controls.setdefault(element.id, element)
    return windows


def find(windows, caption, visible=True):
    """The first window titled `caption` (and shown, unless asked otherwise), or None."""
    for window in windows:
        if window.text == caption and (window.visible or not visible):
            return window
    return None
