"""The equivalent-mutant marks, on a small fixture: a mark skips the faults
it names and no other, and the tool stops at a mark that names none.
    python3 -m unittest discover -s scripts/mutation -p 'test_*.py'"""
import os
import sys
import tempfile
import unittest

import marks
import operators

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import mutants  # noqa: E402  (the tool itself, for the check it runs)

FIXTURE = """\
int pick(int samples) {
    // Not a mark: an ordinary comment goes above the marks.
    // equivalent mutant (boundary): a count of 1 gives 1 either way
    return samples < 1 ? 1 : samples;
}
struct Colour {
    // equivalent mutants (constant `g = 1`, constant `a = 1`): nothing reads green
    //     or alpha before they are set
    int r = 0, g = 0, b = 0, a = 0;
};
""".split("\n")


class Marks(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.enumerations = operators.Enumerations(self.folder.name, ["."])

    def tearDown(self):
        self.folder.cleanup()

    def skipped(self, source):
        """{mutated line: reason or None} of every fault of the source."""
        found, out = marks.read(source), {}
        for number, line in enumerate(source, 1):
            for op, mutated in operators.mutants_of_line(line, self.enumerations):
                out[mutated.strip()] = marks.reason_for(found.get(number, []), op, line, mutated)
        return out

    def test_a_mark_skips_the_faults_it_names_and_no_other(self):
        faults = self.skipped(FIXTURE)
        cases = [
            ("return samples <= 1 ? 1 : samples;", "a count of 1 gives 1 either way"),
            ("return samples < 1 ? 1 : samples;", None),  # not a fault: the line itself
            ("int r = 0, g = 1, b = 0, a = 0;",
             "nothing reads green or alpha before they are set"),
            ("int r = 0, g = 0, b = 0, a = 1;",
             "nothing reads green or alpha before they are set"),
            ("int r = 1, g = 0, b = 0, a = 0;", None),  # the same change, not named
            ("int r = 0, g = 0, b = 1, a = 0;", None),
        ]
        for mutated, reason in cases:
            with self.subTest(mutated):
                if reason is None and mutated.startswith("return samples < 1"):
                    self.assertNotIn(mutated, faults)
                else:
                    self.assertIn(mutated, faults)
                    self.assertEqual(faults[mutated], reason)
        # The other faults of the marked return line are still run.
        self.assertIsNone(faults["return {};"])

    def test_a_mark_that_names_no_fault_stops_the_tool(self):
        source = list(FIXTURE)
        source[3] = "    return samples;"  # the comparison the mark named is gone
        with self.assertRaises(SystemExit) as stopped:
            mutants.check_marks("pick.cpp", source, marks.read(source), self.enumerations)
        self.assertIn("pick.cpp:3: the mark names boundary, which line 4 no longer makes",
                      str(stopped.exception))
        # As written, every mark names a fault.
        mutants.check_marks("pick.cpp", FIXTURE, marks.read(FIXTURE), self.enumerations)

    def test_a_mark_out_of_place_or_malformed_is_refused(self):
        cases = [
            (["// equivalent mutant (boundary): why", "", "if (a < b)"], "1: a mark stands"),
            (["if (a < b)", "// equivalent mutant (boundary): why"], "2: a mark with no line"),
            (["// equivalent mutant (boundary `<=` here): why", "if (a < b)"],
             "1: a mark names OPERATOR"),
        ]
        for source, error in cases:
            with self.subTest(error), self.assertRaises(marks.BadMark) as refused:
                marks.read(source)
            self.assertIn(error, str(refused.exception))


if __name__ == "__main__":
    unittest.main()
