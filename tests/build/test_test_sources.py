"""Every test program's source in tests/ is named by the CMake file of its folder. The folders
list their tests explicitly, so a new file that nobody adds would otherwise never run."""

import os
import re
import unittest

TESTS = os.path.join(os.environ["ZENDRIK_SOURCE_TREE"], "tests")
SOURCE = re.compile(r".+_(test|benchmark|fuzzer)\.cpp$")


class TestSources(unittest.TestCase):
    def test_every_test_source_is_registered(self):
        unnamed = []
        for folder, _, files in os.walk(TESTS):
            sources = [name for name in files if SOURCE.match(name)]
            if not sources:
                continue
            with open(os.path.join(folder, "CMakeLists.txt")) as f:
                words = set(re.findall(r"[\w.]+", f.read()))
            for name in sources:
                stem = name[:-len(".cpp")]
                if name not in words and stem not in words:
                    unnamed.append(os.path.relpath(os.path.join(folder, name), TESTS))
        self.assertEqual(sorted(unnamed), [], "test sources no CMakeLists.txt names")


if __name__ == "__main__":
    unittest.main()
