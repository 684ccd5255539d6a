"""The mutation tool's own check, on a fixture of lines: each kind of fault it
promises is made where it fits, and none where a line holds nothing to
break. Run by the test command:
    python3 -m unittest discover -s scripts/mutation -p 'test_*.py'"""
import os
import tempfile
import unittest

import operators


class Faults(unittest.TestCase):
    def setUp(self):
        # An enumeration of the fixture's own, as the tool finds the project's.
        self.folder = tempfile.TemporaryDirectory()
        with open(os.path.join(self.folder.name, "mode.h"), "w", encoding="utf-8") as f:
            f.write("enum class Mode { menu, training, online };\n")
        self.enumerations = operators.Enumerations(self.folder.name, ["."])

    def tearDown(self):
        self.folder.cleanup()

    def faults(self, line):
        return operators.mutants_of_line(line, self.enumerations)

    def test_each_kind_is_made_where_it_fits(self):
        rows = [
            ("    if (a < b && ready)", "boundary", "    if (a <= b && ready)"),
            ("    if (a < b && ready)", "logical", "    if (a < b || ready)"),
            ("    if (a < b && ready)", "negated", "    if (!(a < b && ready))"),
            ("    if (a < b && ready)", "condition", "    if (false)"),
            ("    total += 1;", "constant", "    total += 0;"),
            ("    return std::min(width, height);", "swapped", "    return std::min(height, width);"),
            ("    return std::min(width, height);", "twin", "    return std::min(height, height);"),
            ("    set_position({at.x, at.y});", "twin", "    set_position({at.y, at.y});"),
            ("    set_position({at.x, at.y});", "statement", "    ;"),
            ('    Log("loaded {}", name);', "string", '    Log("", name);'),
            ("    game.mode = Mode::menu;", "enum", "    game.mode = Mode::training;"),
        ]
        for line, kind, fault in rows:
            with self.subTest(line=line, kind=kind):
                self.assertIn((kind, fault), self.faults(line))

    def test_a_line_with_nothing_to_break_has_no_fault(self):
        for line in ["    // if (a < b)", "    int count;", "namespace tools {", "    }",
                     "#include <vector>"]:
            with self.subTest(line=line):
                self.assertEqual(self.faults(line), [])

    def test_a_raw_strings_lines_are_prose(self):
        source = ['const char* const kHelp = R"(Usage: run (a, b) < 3',
                  "x < y and (a, b)",
                  ')";',
                  "RUN(x); // a comment naming R\"( is not one",
                  'const char* kText = "R\"( in a string";',
                  'auto delimited = f("a", R"x(one)" (two)',
                  ')x";',
                  "if (a < b)"]
        self.assertEqual(operators.raw_string_lines(source), {2, 3, 7})

    def test_a_message_is_broken_only_in_its_words(self):
        kinds = {kind for kind, _ in self.faults('    err << "cannot write " << x + 1 << "\\n";')}
        self.assertEqual(kinds, {"string"})

    def test_each_fault_is_made_once_and_changes_the_line(self):
        line = "    if (x < width && y < height)"
        faults = [text for _, text in self.faults(line)]
        self.assertEqual(len(faults), len(set(faults)))
        self.assertNotIn(line, faults)


if __name__ == "__main__":
    unittest.main()
