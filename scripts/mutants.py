#!/usr/bin/env python3
"""Mutation testing for this tree: small faults put into the sources one at a
time, each built and run against the whole test suite. A mutant the suite
fails is KILLED; one it passes SURVIVED and shows behaviour no test pins.

  scripts/mutants.sh [TARGET ...]            files or folders (default: the product's)
  scripts/mutants.sh --changed REV           the lines changed since REV
  scripts/mutants.sh --sample N --seed S     a reproducible sample, spread over files
  scripts/mutants.sh --list                  the mutants, without running them
  scripts/mutants.sh --report                the table of the last run
  scripts/mutants.sh --retry                 the survivors again, once the tests changed

The tree is copied once into build-mutants/tree and built there, so each
mutant is an incremental build and the work tree is never touched. Results go
to build-mutants/results.jsonl as they come: a stopped run resumes where it
stopped (--fresh starts over). Mutants listed in tests/equivalent-mutants.txt
cannot change behaviour and are skipped. A mutant that does not build is not
counted. The suite's time limit is three times the unmutated run's, at least
60 s: a hang counts as killed.
"""
import argparse
import json
import os
import random
import re
import shutil
import subprocess
import sys
import time

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WORK = os.path.join(REPO, "build-mutants")
TREE = os.path.join(WORK, "tree")
BUILD = os.path.join(WORK, "build")
RESULTS = os.path.join(WORK, "results.jsonl")
EQUIVALENT = os.path.join(REPO, "tests", "equivalent-mutants.txt")
DEFAULT_TARGETS = ["Padtrail", "atomic_file", "host", "tools", "sdk/src"]

# ---------------------------------------------------------------------------
# Finding mutants
# ---------------------------------------------------------------------------

SKIPPED_LINE = re.compile(
    r"^\s*(//|#|\*|/\*|namespace\b|using\b|struct\b|class\b|enum\b|template\b|public:|private:|"
    r"protected:|case\b.*:$|default:|static_assert|\}|\{)")
LOGGING = re.compile(r"\b(Log|host_message|printf|fprintf)\s*\(|\berr_?\s*<<|\bout_?\s*<<")
DECLARATION = re.compile(r"^\s*(const\s+)?[\w:<>,\s\*&]+\s+[\w_]+\s*(\[[^\]]*\])?\s*;\s*$")


def code_part(line):
    """The line with string and character literals blanked and its comment
    cut, so operators are found only in code."""
    out, i, quote = [], 0, None
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\":
                out.append("__")
                i += 2
                continue
            out.append(quote if c == quote else "_")
            if c == quote:
                quote = None
        elif c == "'" and 0 < i < len(line) - 1 and line[i - 1].isalnum() and line[i + 1].isalnum():
            out.append(c)  # a digit separator: 16'000'000
        elif c in "\"'":
            quote = c
            out.append(c)
        elif line.startswith("//", i):
            break
        else:
            out.append(c)
        i += 1
    return "".join(out)


def matching_paren(text, open_at):
    depth = 0
    for i in range(open_at, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                return i
    return -1


OPERATORS = [
    ("boundary", r" < ", " <= "), ("boundary", r" <= ", " < "),
    ("boundary", r" > ", " >= "), ("boundary", r" >= ", " > "),
    ("equality", r" == ", " != "), ("equality", r" != ", " == "),
    ("arithmetic", r" \+ ", " - "), ("arithmetic", r" - ", " + "),
    ("arithmetic", r" \* ", " / "), ("arithmetic", r" / ", " * "),
    ("logical", r" && ", " || "), ("logical", r" \|\| ", " && "),
    ("dropped", r" \+ 1\b", ""), ("dropped", r" - 1\b", ""),
]


def mutants_of_line(line):
    """(operator, mutated line) for one source line."""
    code = code_part(line)
    stripped = code.strip()
    if not stripped or SKIPPED_LINE.match(stripped) or LOGGING.search(code):
        return []
    if DECLARATION.match(stripped) and "=" not in stripped and "(" not in stripped:
        return []
    found = []
    for name, pattern, replacement in OPERATORS:
        for m in re.finditer(pattern, code):
            found.append((name, line[:m.start()] + replacement + line[m.end():]))
    # Whole literals only, digit separators included: 16'000'000 is one number.
    for m in re.finditer(r"(?<![\w.'])(\d(?:[\d']*\d)?)(?![\w.'])", code):
        value = int(m.group(1).replace("'", ""))
        for new in ({0: [1], 1: [0, 2]}.get(value, [value + 1])):
            found.append(("constant", line[:m.start()] + str(new) + line[m.end():]))
    for m in re.finditer(r"(?<![\w.])(\d+\.\d+)(f?)(?![\w])", code):
        found.append(("constant", line[:m.start()] + repr(float(m.group(1)) + 1) + m.group(2) +
                      line[m.end():]))
    for m in re.finditer(r"\b(if|while)\s*\(", code):
        open_at = m.end() - 1
        close = matching_paren(code, open_at)
        if close < 0:
            continue
        condition = line[open_at + 1:close]
        for name, new in (("negated", "!(" + condition + ")"), ("condition", "true"),
                          ("condition", "false")):
            found.append((name, line[:open_at + 1] + new + line[close:]))
    if re.fullmatch(r"\s*return\s*;\s*|\s*(continue|break)\s*;\s*", code):
        found.append(("statement", re.sub(r"\S.*", ";", line)))
    elif re.fullmatch(r"\s*return\s+(true|false)\s*;\s*", code):
        flipped = "false" if "true" in code else "true"
        found.append(("return", re.sub(r"\b(true|false)\b", flipped, line, count=1)))
    elif re.fullmatch(r"\s*return\s+[^;]+;\s*", code) and "{" not in code:
        found.append(("return", re.sub(r"return\s+[^;]+;", "return {};", line, count=1)))
    elif (re.fullmatch(r"\s*[\w.\->:\[\]*&()]+\s*(\(.*\)|[+\-*/|&]?=[^=].*);\s*", code) and
          not code.strip().startswith("return")):
        found.append(("statement", re.sub(r"\S.*", ";", line)))
    # One of each: two patterns may give the same text.
    seen, unique = set(), []
    for name, text in found:
        if text != line and text not in seen:
            seen.add(text)
            unique.append((name, text))
    return unique


def source_files(targets):
    files = []
    for target in targets:
        path = os.path.join(REPO, target)
        if os.path.isfile(path):
            files.append(os.path.relpath(path, REPO))
            continue
        for root, _, names in os.walk(path):
            for name in sorted(names):
                if name.endswith((".cpp", ".h")):
                    files.append(os.path.relpath(os.path.join(root, name), REPO))
    # The Windows twins are not built here.
    return sorted(f for f in set(files) if "_win32" not in f and "pictures_unavailable" not in f)


def changed_lines(rev):
    diff = subprocess.run(["git", "-C", REPO, "diff", "-U0", rev, "--", "*.cpp", "*.h"],
                          capture_output=True, text=True, check=True).stdout
    lines, current = {}, None
    for row in diff.splitlines():
        if row.startswith("+++ "):
            current = row[6:] if row.startswith("+++ b/") else None
        m = re.match(r"@@ -\S+ \+(\d+)(?:,(\d+))? @@", row)
        if m and current:
            start, count = int(m.group(1)), int(m.group(2) or 1)
            lines.setdefault(current, set()).update(range(start, start + count))
    return lines


def load_equivalent():
    keys = {}
    if os.path.exists(EQUIVALENT):
        for row in open(EQUIVALENT, encoding="utf-8"):
            if row.strip() and not row.startswith("#"):
                parts = [p.strip() for p in row.rstrip("\n").split(" | ")]
                # A line of code may hold " | " itself: every way of cutting
                # the middle in two is a key, and only the right one matches.
                middle = parts[1:-1]
                for cut in range(1, len(middle)):
                    keys[(parts[0], " | ".join(middle[:cut]), " | ".join(middle[cut:]))] = parts[-1]
    return keys


def all_mutants(files, only_lines=None):
    mutants = []
    for path in files:
        with open(os.path.join(REPO, path), encoding="utf-8") as f:
            source = f.read().split("\n")
        for number, line in enumerate(source, 1):
            if only_lines is not None and number not in only_lines.get(path, ()):
                continue
            for operator, mutated in mutants_of_line(line):
                mutants.append({"file": path, "line": number, "operator": operator,
                                "original": line.strip(), "mutated": mutated.strip(),
                                "text": mutated})
    for m in mutants:
        m["id"] = "{}:{}:{}".format(m["file"], m["original"], m["mutated"])
    return mutants


def stratified_sample(mutants, count, seed):
    rng = random.Random(seed)
    by_file = {}
    for m in mutants:
        by_file.setdefault(m["file"], []).append(m)
    for group in by_file.values():
        rng.shuffle(group)
    # The files in a shuffled order too: a sample smaller than the number of
    # files must not favour the ones early in the alphabet.
    picked, files = [], sorted(by_file)
    rng.shuffle(files)
    while len(picked) < count and any(by_file.values()):
        for f in files:
            if by_file[f] and len(picked) < count:
                picked.append(by_file[f].pop())
    return picked

# ---------------------------------------------------------------------------
# Running them
# ---------------------------------------------------------------------------


def sh(command, timeout=None, cwd=None):
    try:
        done = subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=timeout)
        return done.returncode, done.stdout + done.stderr
    except subprocess.TimeoutExpired as expired:
        out = (expired.stdout or b"") + (expired.stderr or b"")
        return None, out.decode(errors="replace") if isinstance(out, bytes) else out


def prepare_tree():
    files = subprocess.run(["git", "-C", REPO, "ls-files", "-z"], capture_output=True,
                           check=True).stdout.decode().split("\0")
    for path in filter(None, files):
        source, copy = os.path.join(REPO, path), os.path.join(TREE, path)
        if os.path.isdir(source) or not os.path.exists(source):
            continue
        os.makedirs(os.path.dirname(copy), exist_ok=True)
        with open(source, "rb") as a:
            data = a.read()
        if not os.path.exists(copy) or open(copy, "rb").read() != data:
            with open(copy, "wb") as b:
                b.write(data)
    if not os.path.exists(os.path.join(BUILD, "build.ninja")):
        # Each mutant rebuilds a file or two and relinks: -O1 without debug
        # information builds in about half the time, and the tests still run fast.
        code, out = sh(["cmake", "-S", TREE, "-B", BUILD, "-G", "Ninja",
                        "-DPADTRAIL_BENCHMARKS=OFF", "-DCMAKE_BUILD_TYPE=None",
                        "-DCMAKE_CXX_FLAGS=-O1", "-DCMAKE_C_FLAGS=-O1"])
        if code != 0:
            sys.exit("mutants: cannot configure the scratch build:\n" + out)


def build():
    return sh(["cmake", "--build", BUILD, "-j", str(os.cpu_count() or 2)], timeout=1200)


def run_tests(timeout, stop_on_failure=False):
    # A mutant needs one failing test to count as killed; the rest of the
    # suite would only spend time.
    command = ["ctest", "--test-dir", BUILD, "-j", str(os.cpu_count() or 2),
               "--timeout", str(int(timeout))]
    if stop_on_failure:
        command.append("--stop-on-failure")
    code, out = sh(command, timeout=timeout + 30)
    failed = re.findall(r"^\s*\d+ - (\S+) \(", out, re.M)
    return code, failed


def baseline():
    print("mutants: building the unmutated tree and running its tests (the baseline)",
          flush=True)
    code, out = build()
    if code != 0:
        sys.exit("mutants: the unmutated tree does not build:\n" + out[-3000:])
    start = time.time()
    code, failed = run_tests(1800)
    if code != 0:
        sys.exit("mutants: the unmutated tree fails its tests: " + ", ".join(failed))
    return max(60.0, 3 * (time.time() - start))


def run_one(mutant, timeout):
    path = os.path.join(TREE, mutant["file"])
    with open(path, encoding="utf-8") as f:
        original = f.read()
    lines = original.split("\n")
    lines[mutant["line"] - 1] = mutant["text"]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    try:
        code, _ = build()
        if code != 0:
            return "UNVIABLE", ""
        code, failed = run_tests(timeout, stop_on_failure=True)
        if code is None:
            return "KILLED", "timeout"
        if code != 0:
            return "KILLED", ",".join(failed) or "ctest"
        return "SURVIVED", ""
    finally:
        with open(path, "w", encoding="utf-8") as f:
            f.write(original)

# ---------------------------------------------------------------------------
# Reporting
# ---------------------------------------------------------------------------


def read_results():
    results = {}
    if os.path.exists(RESULTS):
        for row in open(RESULTS, encoding="utf-8"):
            if row.strip():
                entry = json.loads(row)
                results[entry["id"]] = entry
    return results


def report(entries):
    print("\n{:<44} {:<11} {:<9} {}".format("file:line", "operator", "result", "mutated line / killed by"))
    for e in sorted(entries, key=lambda e: (e["file"], e["line"])):
        where = "{}:{}".format(e["file"], e["line"])
        detail = e["mutated"][:70] + ("  [" + e["killer"] + "]" if e.get("killer") else "")
        print("{:<44} {:<11} {:<9} {}".format(where, e["operator"], e["result"], detail))
    folders = {}
    for e in entries:
        folder = os.path.dirname(e["file"]) or "."
        row = folders.setdefault(folder, {"KILLED": 0, "SURVIVED": 0, "UNVIABLE": 0,
                                          "EQUIVALENT": 0})
        row[e["result"]] += 1
    print("\n{:<28} {:>6} {:>7} {:>9} {:>10} {:>9}".format(
        "folder", "made", "killed", "survived", "equivalent", "unviable"))
    for folder, row in sorted(folders.items()):
        made = row["KILLED"] + row["SURVIVED"]
        print("{:<28} {:>6} {:>7} {:>9} {:>10} {:>9}".format(
            folder, made, row["KILLED"], row["SURVIVED"], row["EQUIVALENT"], row["UNVIABLE"]))
    killed = sum(r["KILLED"] for r in folders.values())
    made = killed + sum(r["SURVIVED"] for r in folders.values())
    if made:
        print("\nmutants: {} of {} killed ({:.0f}%)".format(killed, made, 100 * killed / made))
    survivors = [e for e in entries if e["result"] == "SURVIVED"]
    with open(os.path.join(WORK, "survivors.txt"), "w", encoding="utf-8") as f:
        for e in survivors:
            f.write("{}:{} {} | {} | {}\n".format(e["file"], e["line"], e["operator"],
                                                  e["original"], e["mutated"]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("targets", nargs="*", help="files or folders (default: %(default)s)",
                        default=DEFAULT_TARGETS)
    parser.add_argument("--changed", metavar="REV", help="only the lines changed since REV")
    parser.add_argument("--sample", type=int, metavar="N", help="a sample of N mutants")
    parser.add_argument("--seed", type=int, default=1, metavar="S", help="the sample's seed")
    parser.add_argument("--list", action="store_true", help="list the mutants and stop")
    parser.add_argument("--report", action="store_true", help="the table of the results so far")
    parser.add_argument("--fresh", action="store_true", help="forget earlier results")
    parser.add_argument("--retry", action="store_true",
                        help="run the survivors of earlier runs again (after the tests changed)")
    args = parser.parse_args()

    files = source_files(args.targets)
    if args.retry:
        mutants = survivors_again(read_results())
        if args.list:
            for m in mutants:
                print("{}:{} {:<11} {}".format(m["file"], m["line"], m["operator"], m["mutated"]))
            return
        run(mutants, {}, load_equivalent())
        return
    mutants = all_mutants(files, changed_lines(args.changed) if args.changed else None)
    equivalent = load_equivalent()
    if args.sample:
        mutants = stratified_sample(mutants, args.sample, args.seed)
    if args.list:
        for m in mutants:
            print("{}:{} {:<11} {}".format(m["file"], m["line"], m["operator"], m["mutated"]))
        print("mutants: {} in {} files".format(len(mutants), len({m["file"] for m in mutants})))
        return
    os.makedirs(WORK, exist_ok=True)
    if args.fresh and os.path.exists(RESULTS):
        os.remove(RESULTS)
    results = read_results()
    wanted = {m["id"] for m in mutants}
    if args.report:
        report([e for i, e in results.items() if i in wanted])
        return

    run(mutants, results, equivalent)


def survivors_again(results):
    """The survivors of earlier runs, found again in today's sources by their
    line's text (lines move as the code changes); those whose line is gone
    are dropped."""
    again = []
    for entry in results.values():
        if entry["result"] != "SURVIVED":
            continue
        path = os.path.join(REPO, entry["file"])
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        numbers = [n for n, text in enumerate(lines, 1) if text.strip() == entry["original"]]
        if not numbers:
            continue
        number = min(numbers, key=lambda n: abs(n - entry["line"]))
        line = lines[number - 1]
        indent = line[:len(line) - len(line.lstrip())]
        again.append(dict(entry, line=number, text=indent + entry["mutated"]))
    return again


def run(mutants, results, equivalent):
    wanted = {m["id"] for m in mutants}
    prepare_tree()
    timeout = baseline()
    todo = [m for m in mutants if m["id"] not in results]
    print("mutants: {} to run, {} done before; {:.0f} s limit for the suite".format(
        len(todo), len(mutants) - len(todo), timeout), flush=True)
    started = time.time()
    with open(RESULTS, "a", encoding="utf-8") as out:
        for n, m in enumerate(todo, 1):
            key = (m["file"], m["original"], m["mutated"])
            if key in equivalent:
                result, killer = "EQUIVALENT", equivalent[key]
            else:
                result, killer = run_one(m, timeout)
            entry = {k: m[k] for k in ("id", "file", "line", "operator", "original", "mutated")}
            entry.update(result=result, killer=killer)
            out.write(json.dumps(entry) + "\n")
            out.flush()
            results[m["id"]] = entry
            left = (time.time() - started) / n * (len(todo) - n)
            print("[{}/{}] {:<9} {}:{} {} (about {:.0f} min left)".format(
                n, len(todo), result, m["file"], m["line"], m["operator"], left / 60),
                flush=True)
    build()  # leave the scratch build unmutated
    report([e for i, e in results.items() if i in wanted])


if __name__ == "__main__":
    main()
