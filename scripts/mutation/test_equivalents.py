"""The faults the tool does not make because a rule says they change nothing,
and the near misses it still makes. Run by the test command with the rest of
this folder's checks."""
import unittest

import equivalents


class Equivalents(unittest.TestCase):
    def test_the_rules_skip_what_cannot_change_and_nothing_more(self):
        # (source, line number, operator, the mutated line, skipped)
        rows = [
            (["return std::min(width, height);"], 1, "swapped",
             "return std::min(height, width);", True),
            (["a = std::max(value - step, target);"], 1, "swapped",
             "a = std::max(target, value - step);", True),
            (["v = std::clamp(x / half, -1.0f, 1.0f);"], 1, "swapped",
             "v = std::clamp(-1.0f, x / half, 1.0f);", True),
            (["v = std::clamp(x / half, -1.0f, 1.0f);"], 1, "swapped",
             "v = std::clamp(x / half, 1.0f, -1.0f);", False),
            (["draw(std::min(a, b), c);"], 1, "swapped", "draw(c, std::min(a, b));", False),
            (["copy(from, to);"], 1, "swapped", "copy(to, from);", False),
            (["    case 2:", "        go();", "        break;", "    }"], 3, "statement",
             "        ;", True),
            (["    case 1:", "        break;", "    case 2:", "    }"], 2, "statement",
             "        ;", False),
            (["    return std::nullopt;"], 1, "return", "    return {};", True),
            (["    return found;"], 1, "return", "    return {};", False),
            (["    text.reserve(n);"], 1, "statement", "    ;", True),
            (["    x = 0;", "    // then", "    x = read();"], 1, "statement", "    ;", True),
            (["    x = 0;", "    x = x + read();"], 1, "statement", "    ;", False),
            (["    x = 0;", "    y = read();"], 1, "statement", "    ;", False),
        ]
        for source, number, operator, mutated, skipped in rows:
            with self.subTest(line=source[number - 1], mutated=mutated):
                self.assertEqual(equivalents.reason(source, number, operator, mutated) is not None,
                                 skipped)


if __name__ == "__main__":
    unittest.main()
