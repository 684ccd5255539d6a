"""The promise map names only tests that exist: every `Suite.Test` in
tests/PROMISES.md (one that ends in "..." standing for the test its start
names) is defined in a test file, on some system, so a test renamed or moved
without its row is found.
    python3 tests/setup/promises_check.py"""
import pathlib
import re
import sys

DEFINED = re.compile(r"^TEST(?:_F)?\(\s*(\w+)\s*,\s*(\w+)\s*\)", re.MULTILINE)
NAMED = re.compile(r"`([A-Z]\w*)\.([A-Z]\w*)(\.\.\.)?`")


def main():
    repo = pathlib.Path(__file__).resolve().parents[2]
    cases = {m.group(1) + "." + m.group(2)
             for source in (repo / "tests").glob("*.cpp")
             for m in DEFINED.finditer(source.read_text(encoding="utf-8"))}
    text = (repo / "tests/PROMISES.md").read_text(encoding="utf-8")
    missing = sorted({m.group(1) + "." + m.group(2) for m in NAMED.finditer(text)
                      if not (any(c.startswith(m.group(1) + "." + m.group(2)) for c in cases)
                              if m.group(3) else m.group(1) + "." + m.group(2) in cases)})
    for name in missing:
        print("promises: tests/PROMISES.md names " + name + ", which no test file defines",
              file=sys.stderr)
    if missing:
        sys.exit(1)
    print("promises: every test the map names is defined")


if __name__ == "__main__":
    main()
