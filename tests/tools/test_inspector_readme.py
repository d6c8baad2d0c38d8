"""The inspector README's `list` example against what the tool prints for the same disc, and
the one reader of that output on lines of every form the README gives."""

import os
import re
import subprocess
import tempfile
import time
import unittest

import inspector_listing

INSPECT = os.environ["ZENDRIK_INSPECT_TOOL"]
SETUP = os.environ["ZENDRIK_SETUP"]
README = os.environ["ZENDRIK_INSPECTOR_README"]


def readme_example():
    """The lines the README shows under its `$ zendrik-inspect SOCKET list` line."""
    with open(README, encoding="utf-8") as readme:
        lines = readme.read().splitlines()
    start = next(i for i, line in enumerate(lines) if re.match(r"^    \$ zendrik-inspect \S+ list$", line))
    example = []
    for line in lines[start + 1:]:
        if not line.startswith("    "):
            break
        example.append(line[4:])
    return "\n".join(example) + "\n"


def comparable(windows):
    """What the README promises of a listing: everything but the handles and the rectangles."""
    return [[(e.cls, e.id, e.text, e.visible, e.enabled, e.checked, e.selection, e.items) for e in [w] + w.children]
            for w in windows]


class ReadmeExample(unittest.TestCase):
    def test_the_tool_prints_what_the_readme_shows(self):
        with tempfile.TemporaryDirectory(prefix="zendrik-inspect-readme-") as disc:
            os.makedirs(os.path.join(disc, "Toolbox"))
            with open(os.path.join(disc, "Toolbox", "install.ini"), "w") as ini:
                ini.write("[Setup]\r\nProgramName=Orvella Toolbox\r\nProgramVersion=3.1\r\n"
                          "Program=install.sh\r\nButton=&Install\r\n")
            with open(os.path.join(disc, "Toolbox", "install.sh"), "w") as installer:
                installer.write("#!/bin/sh\n")
            socket = os.path.join(disc, "setup.sock")
            env = {k: v for k, v in os.environ.items() if not k.startswith("ZENDRIK_")}
            env.update(ZENDRIK_DESKTOP="headless", ZENDRIK_INSPECT=socket, LANG="C", LC_ALL="C")
            setup = subprocess.Popen([SETUP], cwd=disc, env=env)
            try:
                printed, deadline = "", time.monotonic() + 20
                while not inspector_listing.find(inspector_listing.parse_list(printed), "Orvella CD Setup"):
                    self.assertLess(time.monotonic(), deadline, "the dialog never came up")
                    self.assertIsNone(setup.poll(), "setup ended")
                    # The tool itself waits for the socket, so this repeats only while the dialog is built.
                    printed = subprocess.run([INSPECT, socket, "list"], capture_output=True, text=True).stdout
            finally:
                setup.kill()
                setup.wait()
        shown = inspector_listing.parse_list(readme_example())
        self.assertEqual(comparable(inspector_listing.parse_list(printed)), comparable(shown), printed)
        # The README's own lines keep the tool's handle and rectangle forms.
        for element in shown + [c for w in shown for c in w.children]:
            self.assertRegex(element.hwnd, r"^0x[0-9a-f]+$")
            self.assertLess(element.rect[0], element.rect[2])


class Reader(unittest.TestCase):
    def test_lines_of_every_form(self):
        windows = inspector_listing.parse_list(
            '0x10 #32770 id=0 "Box \\"one\\"" hidden rect=-5,0,200,100\n'
            '  0x11 BUTTON id=-1 "C:\\\\x\\tA\\r\\nB" visible disabled checked rect=1,2,3,4\n'
            '  0x12 LISTBOX id=7 "" visible rect=1,2,3,4 selection=-1\n'
            '  0x13 LISTBOX id=7 "" visible rect=1,2,3,4 selection=1 "a \\"b\\"" "" "c"\n'
            '0x20 #32770 id=0 "Second" visible rect=0,0,1,1\n')
        self.assertEqual([w.text for w in windows], ['Box "one"', "Second"])
        box = windows[0]
        self.assertEqual((box.visible, box.rect), (False, (-5, 0, 200, 100)))
        button = box.control(-1)
        self.assertEqual((button.text, button.enabled, button.checked), ("C:\\x\tA\r\nB", False, True))
        self.assertEqual((box.control(7).hwnd, box.control(7).items, box.control(7).selection), ("0x12", [], -1))
        self.assertEqual(box.children[2].items, ['a "b"', "", "c"])
        self.assertIsNone(button.selection)
        self.assertIsNone(inspector_listing.find(windows, "Box \"one\""), "hidden windows are found only on request")
        self.assertIs(inspector_listing.find(windows, "Box \"one\"", visible=False), box)

    def test_a_line_of_another_form_is_refused(self):
        for output in ['  0x11 BUTTON id=2 "Stop" visible rect=1,2,3,4\n',  # a control before any window
                       '0x10 #32770 id=0 "open visible rect=0,0,1,1\n',  # a text without its end
                       '0x10 #32770 id=0 "x" shown rect=0,0,1,1\n',
                       '0x10 #32770 id=0 "x" visible\n',
                       '0x10 #32770 id=0 "x" visible rect=0,0,1,1 [item]\n',
                       'window hwnd=0x10 class=#32770 id=0\n']:  # the socket's reply, not the tool's output
            with self.subTest(output=output):
                with self.assertRaises(ValueError):
                    inspector_listing.parse_list(output)


if __name__ == "__main__":
    unittest.main()
