#!/usr/bin/env python3
"""Tests of scripts/check_headers: which header a source starts with, the
one its own compile already proves to stand alone."""

import importlib.machinery
import importlib.util
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
loader = importlib.machinery.SourceFileLoader("check_headers", os.path.join(HERE, "check_headers"))
spec = importlib.util.spec_from_loader("check_headers", loader)
check_headers = importlib.util.module_from_spec(spec)
loader.exec_module(check_headers)


class FirstInclude(unittest.TestCase):
    CASES = [
        ('#include "a/B.h"\n\n#include <vector>\n', "a/B.h"),
        ('// B: the thing.\n\n/* More\n   words. */\n#include "a/B.h"\n', "a/B.h"),
        ('/* one */ /* two */ #include "a/B.h"\n', "a/B.h"),
        ('  #  include "a/B.h"  // its own header\n', "a/B.h"),
        # Anything else first: the header is not on its own there.
        ('#include <vector>\n#include "a/B.h"\n', None),
        ('#define X 1\n#include "a/B.h"\n', None),
        ('#include "a/B.h" extra\n', None),
        ('/* #include "a/B.h" never closed\n', None),
        ('int x;\n#include "a/B.h"\n', None),
        ("", None),
    ]

    def test_the_first_line_of_code_decides(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "B.cpp")
            for text, expected in self.CASES:
                with open(path, "w") as f:
                    f.write(text)
                self.assertEqual(check_headers.first_include(path), expected, text)

    def test_a_missing_source_names_nothing(self):
        self.assertIsNone(check_headers.first_include("/nonexistent/B.cpp"))


class BatchMembers(unittest.TestCase):
    def test_a_batch_names_its_members_beside_it(self):
        with tempfile.TemporaryDirectory() as folder:
            batch = os.path.join(folder, "build", "unity", "t_0.cpp")
            os.makedirs(os.path.dirname(batch))
            with open(batch, "w") as f:
                f.write(check_headers.BATCH_MARK + ": a batch.\n"
                        '#include <gtest/gtest.h>\n#include "a/B.h"\n'
                        'namespace { namespace unity_ATest {\n#include "../../tests/ATest.cpp"\n} }\n'
                        '#undef X\n'
                        'namespace { namespace unity_CTest {\n#include "../../tests/c/CTest.cpp"\n} }\n')
            self.assertEqual(check_headers.batch_members(batch),
                             [os.path.join(folder, "tests", "ATest.cpp"),
                              os.path.join(folder, "tests", "c", "CTest.cpp")])

    def test_a_source_is_not_a_batch(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "B.cpp")
            with open(path, "w") as f:
                f.write('namespace {\n#include "x/Y.h"\n}\n')
            self.assertIsNone(check_headers.batch_members(path))
        self.assertIsNone(check_headers.batch_members("/nonexistent/B.cpp"))


if __name__ == "__main__":
    unittest.main()
