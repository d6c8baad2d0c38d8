"""The include-layer check against small src/ trees written to a scratch folder."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "check_include_layers.py"
ORDER = ["model", "draw", "manager"]


def run(files, order=ORDER):
    """(exit code, stderr) of the check over a tree of {path: text}."""
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            path = Path(root) / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        done = subprocess.run([sys.executable, str(SCRIPT), root, "--order", *order],
                              capture_output=True, text=True)
        return done.returncode, done.stderr


LAYERED = {
    "model/window.h": '#include "platform/window.h"\n#include <vector>\n',
    "draw/dc.h": '#include "model/window.h"\n',
    "draw/dc.cpp": '#include "dc.h"\n#include "model/window.h"\n',
    "manager/core.cpp": '#include "draw/dc.h"\n#include "model/window.h"\n',
}


class CheckIncludeLayersTest(unittest.TestCase):
    def test_layered_tree_passes(self):
        self.assertEqual(run(LAYERED), (0, ""))

    def test_faults(self):
        cases = [
            # (what is added, a piece of the one line that must name it)
            ({"model/window.cpp": '#include "draw/dc.h"\n'},
             "upward include model -> draw (model/window.cpp: draw/dc.h)"),
            ({"draw/text.cpp": '  #  include "manager/core.h"\n', "manager/core.h": ""},
             "upward include draw -> manager"),
            ({"model/window.cpp": '#include "../draw/dc.h"\n'}, "upward include model -> draw"),
            ({"input/keys.cpp": '#include "model/window.h"\n'}, "folder input is not in the layer order"),
        ]
        for added, expected in cases:
            with self.subTest(expected=expected):
                code, err = run({**LAYERED, **added})
                self.assertEqual(code, 1)
                self.assertIn(expected, err)

    def test_cycle_without_an_order(self):
        code, err = run({**LAYERED, "model/window.cpp": '#include "manager/core.h"\n',
                         "manager/core.h": ""}, order=[])
        self.assertEqual(code, 1)
        self.assertEqual(err.count("\n"), 1)
        self.assertIn("include cycle ", err)
        self.assertIn("model/window.cpp: manager/core.h", err)

    def test_missing_folder_is_a_usage_error(self):
        done = subprocess.run([sys.executable, str(SCRIPT), "/nonexistent/src"], capture_output=True, text=True)
        self.assertEqual(done.returncode, 2)


if __name__ == "__main__":
    unittest.main()
