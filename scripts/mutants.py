#!/usr/bin/env python3
"""Mutation testing for this tree: small faults put into the sources one at a
time, each built and run against the tests that reach it. A mutant a test
fails is KILLED; one the whole suite passes SURVIVED and shows behaviour no
test pins; one on a line no test runs is NOT COVERED, found without a build.

  scripts/mutants.sh [TARGET ...]            files or folders (default: the product's)
  scripts/mutants.sh FILE:FROM-TO            those lines of a file (FILE:FROM- to its end)
  scripts/mutants.sh --changed REV           the lines changed since REV
  scripts/mutants.sh --sample N --seed S     a reproducible sample, spread over files
  scripts/mutants.sh --list                  the mutants, without running them
  scripts/mutants.sh --report                the table of the last run
  scripts/mutants.sh --retry [TARGET ...]    the survivors and the not covered again,
                                             once the tests changed (of those targets)
  scripts/mutants.sh --breaks FILE           faults written by hand (scripts/mutation/promise-breaks.txt)
  scripts/mutants.sh --retry --sanitized     the survivors again in a build with AddressSanitizer,
                                             LeakSanitizer and UBSan, which see leaks and undefined
                                             reads the plain build cannot (slower: a second pass)

The tree is copied into build-mutants/tree. A coverage build there runs each
test case alone and records the lines it runs (build-mutants/coverage-map.json,
made again only when the sources change). Each mutant then rebuilds only the
test programs that reach its line, with the programs they start, and runs only
the test cases that reach it, stopping at the first failure; a mutant they all
pass is confirmed by the whole suite before it is called a survivor (first by
the test cases that last killed a mutant of its file). Results
go to build-mutants/results.jsonl as they come: a stopped run resumes where it
stopped (--fresh starts over). A mutant that cannot change behaviour by a
rule of the language or of the call it touches (scripts/mutation/equivalents.py)
is not made; the survivors are left to the reader of the report to judge. A
line no mapped test case runs is tried against the test cases
scripts/mutation/unseen-coverage.txt names for its file
(work done in a child process that a signal or _exit ends, which writes no
counts) before it is called not covered. A mutant that does not build is
UNVIABLE and not counted. A test run's time limit is three times its time in
the coverage build, at least 10 s: a hang counts as killed.
One run at a time uses build-mutants/: a second stops at once and names the
first's process. For two at once, run them from two clones.
"""
import argparse
import concurrent.futures
import fcntl
import json
import os
import random
import re
import shutil
import stat
import subprocess
import sys
import time

from mutation import coverage_map, equivalents, scratch_build
from mutation.operators import Enumerations, mutants_of_line, raw_string_lines

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WORK = os.path.join(REPO, "build-mutants")
TREE = os.path.join(WORK, "tree")
BUILD = os.path.join(WORK, "build")
SANITIZED_BUILD = os.path.join(WORK, "build-sanitized")
# The source a mutant is in while it runs. A run killed then leaves it (and
# perhaps an object a build it started finished later) mutated: the next run
# builds that source again.
MUTATING = os.path.join(WORK, "mutating")
COVERAGE_BUILD = os.path.join(WORK, "coverage")
RESULTS = os.path.join(WORK, "results.jsonl")
UNSEEN = os.path.join(REPO, "scripts", "mutation", "unseen-coverage.txt")
DEFAULT_TARGETS = ["Padtrail", "atomic_file", "host", "pictures", "tools", "sdk/src"]
RESULT_NAMES = ["KILLED", "SURVIVED", "NOT COVERED", "EQUIVALENT", "UNVIABLE"]


def progress(text, end="\n"):
    if end == "\r" and not sys.stdout.isatty():
        return
    print(text + ("\033[K" if sys.stdout.isatty() else ""), end=end, flush=True)

# ---------------------------------------------------------------------------
# Finding mutants
# ---------------------------------------------------------------------------


def split_range(target):
    """A target and its lines: "FILE:FROM-TO" or "FILE:FROM-" (to the end)
    takes only those lines of one file, so a sweep stopped on one machine
    goes on elsewhere from where it was; anything else is every line."""
    m = re.fullmatch(r"(.+):(\d+)-(\d*)", target)
    if not m:
        return target, None
    first, last = int(m.group(2)), int(m.group(3)) if m.group(3) else None
    if last is not None and last < first:
        sys.exit("mutants: an empty line range: " + target)
    return m.group(1), (first, last)


def source_files(targets):
    files = []
    for target in targets:
        target, lines = split_range(target)
        path = os.path.join(REPO, target)
        if lines and not os.path.isfile(path):
            sys.exit("mutants: a line range needs a file: " + target)
        if os.path.isfile(path):
            files.append(os.path.relpath(path, REPO))
            continue
        if not os.path.isdir(path):
            sys.exit("mutants: no such file or folder: " + target)
        for root, _, names in os.walk(path):
            for name in sorted(names):
                if name.endswith((".cpp", ".h")):
                    files.append(os.path.relpath(os.path.join(root, name), REPO))
    # The Windows twins are not built here.
    return sorted(f for f in set(files) if "_win32" not in f)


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


def line_ranges(targets):
    """{file: [(first, last), ...]} of the targets given with line ranges:
    a file named with several takes the lines of each."""
    ranges = {}
    for target in targets:
        target, lines = split_range(target)
        if lines:
            ranges.setdefault(os.path.relpath(os.path.join(REPO, target), REPO), []).append(lines)
    return ranges


def in_range(ranges, path, number):
    """Whether line `number` of `path` lies in one of its ranges, if it has any."""
    return any(first <= number and (last is None or number <= last)
               for first, last in ranges.get(path, [(1, None)]))


def within(mutants, targets):
    """The mutants that lie in the targets' files and line ranges."""
    files, ranges = set(source_files(targets)), line_ranges(targets)
    return [m for m in mutants if m["file"] in files and in_range(ranges, m["file"], m["line"])]


def load_unseen():
    """{file: [program:case, ...]}: the test cases that run a file's lines
    in a child process the coverage map cannot see."""
    unseen = {}
    if os.path.exists(UNSEEN):
        for row in open(UNSEEN, encoding="utf-8"):
            if row.strip() and not row.startswith("#"):
                path, _, case = (p.strip() for p in row.partition(" | "))
                unseen.setdefault(path, []).append(case)
    return unseen


def all_mutants(files, only_lines=None, ranges=None):
    enumerations = Enumerations(REPO, DEFAULT_TARGETS)
    mutants = []
    for path in files:
        with open(os.path.join(REPO, path), encoding="utf-8") as f:
            source = f.read().split("\n")
        # A line written twice in a file is two places: the second and later
        # ones are told apart in the mutant's id by their count (the first
        # keeps the plain one, so results found before stay valid).
        prose = raw_string_lines(source)
        seen, repeat = {}, {}
        for number, line in enumerate(source, 1):
            repeat[number] = seen.get(line.strip(), 0)
            seen[line.strip()] = repeat[number] + 1
        for number, line in enumerate(source, 1):
            if only_lines is not None and number not in only_lines.get(path, ()):
                continue
            if not in_range(ranges or {}, path, number) or number in prose:
                continue
            for operator, mutated in mutants_of_line(line, enumerations):
                key = "{}:{}:{}".format(path, line.strip(), mutated.strip())
                if repeat[number]:
                    key += ":#{}".format(repeat[number] + 1)
                mutants.append({"id": key, "file": path, "line": number, "operator": operator,
                                "original": line.strip(), "mutated": mutated.strip(),
                                "text": mutated, "place": repeat[number] + 1,
                                "equivalent": equivalents.reason(source, number, operator,
                                                                 mutated)})
    return mutants


def hand_breaks(path):
    """The faults of a breaks file: blocks of a "# why" line, the source's
    path, "- the line as it is" and "+ the line broken", found by the line's
    text."""
    mutants, block = [], []
    rows = open(path, encoding="utf-8").read().split("\n") + [""]
    for row in rows:
        if row.strip():
            block.append(row)
            continue
        if not block:
            continue
        why = " ".join(r.lstrip("# ") for r in block if r.startswith("#"))
        rest = [r for r in block if not r.startswith("#")]
        block = []
        if not rest:
            continue  # words only
        if len(rest) != 3 or not rest[1].startswith("- ") or not rest[2].startswith("+ "):
            sys.exit("mutants: {}: a break is a path, a '- ' line and a '+ ' line: {}".format(
                path, rest))
        source, original, broken = rest[0].strip(), rest[1][2:].strip(), rest[2][2:].strip()
        with open(os.path.join(REPO, source), encoding="utf-8") as f:
            lines = f.read().split("\n")
        numbers = [n for n, text in enumerate(lines, 1) if text.strip() == original]
        if not numbers:
            sys.exit("mutants: {}: no line of {} reads: {}".format(path, source, original))
        line = lines[numbers[0] - 1]
        indent = line[:len(line) - len(line.lstrip())]
        mutants.append({"file": source, "line": numbers[0], "operator": "by hand",
                        "original": original, "mutated": broken, "text": indent + broken,
                        "why": why,
                        "id": "{}:{}:{}".format(source, original, broken)})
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


def survivors_again(results):
    """The survivors and the not covered of earlier runs, found again in
    today's sources by their line's text (lines move as the code changes);
    those whose line is gone are dropped."""
    again = []
    for entry in results.values():
        if entry["result"] not in ("SURVIVED", "NOT COVERED"):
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
        # A rule added since the last run skips it now.
        reason = equivalents.reason(lines, number, entry["operator"], indent + entry["mutated"])
        again.append(dict(entry, line=number, text=indent + entry["mutated"], equivalent=reason))
    return again

# ---------------------------------------------------------------------------
# Running them
# ---------------------------------------------------------------------------


def unmount_below(folder):
    """A test that mounts a small file system there (a full disk, a noexec
    folder) and is killed before it unmounts leaves it mounted, and the
    folder then cannot be emptied."""
    folder = os.path.realpath(folder) + "/"
    with open("/proc/self/mounts", encoding="utf-8") as f:
        points = [row.split()[1].replace("\\040", " ") for row in f]
    for point in sorted((p for p in points if p.startswith(folder)), reverse=True):
        subprocess.run(["umount", "-l", point], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


# As CI runs the sanitized build's tests: any report fails the test.
SANITIZER_ENVIRONMENT = {
    "ASAN_OPTIONS": "detect_leaks=1:abort_on_error=1",
    "LSAN_OPTIONS": "suppressions=" + os.path.join(TREE, "tests", "lsan.supp"),
    "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
}


class Session:
    def __init__(self, sanitized=False):
        started = time.time()
        global BUILD
        # Tests run slower under the sanitizers than in the coverage build
        # their time limits are measured in.
        self.slowness = 4 if sanitized else 1
        if sanitized:
            BUILD = SANITIZED_BUILD
            os.environ.update(SANITIZER_ENVIRONMENT)
        keep_devices()
        # A test a fault made hang is killed before it cleans up: what it
        # leaves stays in here, emptied at each start, not in /tmp.
        scratch = os.path.join(WORK, "tmp")
        unmount_below(scratch)
        shutil.rmtree(scratch, ignore_errors=True)
        os.makedirs(scratch)
        os.environ["TMPDIR"] = scratch
        files = scratch_build.copy_tree(REPO, TREE)
        if os.path.exists(MUTATING):
            with open(MUTATING, encoding="utf-8") as f:
                left = os.path.join(TREE, f.read().strip())
            if os.path.exists(left):
                os.utime(left)  # newer than any object a killed run's build wrote
            os.remove(MUTATING)
        self.coverage = coverage_map.build_map(TREE, COVERAGE_BUILD, WORK, files, progress)
        scratch_build.configure(TREE, BUILD,
                                options=["-DPADTRAIL_SANITIZE=ON"] if sanitized else [])
        progress("mutants: building the unmutated tree and running its tests (the baseline)")
        code, out = scratch_build.build(BUILD)
        if code != 0:
            sys.exit("mutants: the unmutated tree does not build:\n" + out[-3000:])
        begun = time.time()
        code, failed = scratch_build.run_suite(BUILD, 1800 * self.slowness)
        if code != 0:
            sys.exit("mutants: the unmutated tree fails its tests: " + ", ".join(failed))
        self.suite_limit = max(60.0, 3 * (time.time() - begun))
        self.programs = {p.name: p for p in scratch_build.test_programs(BUILD)}
        self.killers = {}  # file: its latest killing test cases
        self.unseen = load_unseen()
        self.linked = scratch_build.linked_targets(BUILD)
        self.setup_seconds = time.time() - started

    def run_one(self, mutant):
        cases = coverage_map.covering_cases(self.coverage, mutant["file"], mutant["line"])
        if not cases:
            cases = self.unseen.get(mutant["file"], [])
        if not cases:
            return "NOT COVERED", ""
        path = os.path.join(TREE, mutant["file"])
        with open(path, encoding="utf-8") as f:
            original = f.read()
        lines = original.split("\n")
        lines[mutant["line"] - 1] = mutant["text"]
        with open(MUTATING, "w", encoding="utf-8") as f:
            f.write(mutant["file"])
        with open(path, "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
        try:
            if cases == coverage_map.EVERY_CASE:
                cases = []
            else:
                verdict = self.covering_tests(cases)
                if verdict:
                    return verdict
            # Nothing that reaches the line failed: the rest of the suite decides,
            # first the tests that last killed a mutant of this file.
            code, out = scratch_build.build(BUILD)
            if code != 0:
                return "UNVIABLE", ""
            verdict, tried = self.recent_killers(mutant["file"], cases)
            return verdict or self.rest_of_suite(cases + tried) or ("SURVIVED", "")
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.write(original)
            os.remove(MUTATING)
            keep_devices(mutant)

    def remember_killer(self, path, killer):
        """A killing test case of a file, newest first. A line no test is
        mapped to (a table's initializer, run before main) is often killed
        by the test case that killed its neighbours."""
        program, _, case = killer.partition(":")
        if program not in self.programs or "." not in case or " " in case:
            return  # a timeout or a crash names no test case
        found = self.killers.setdefault(path, [])
        if killer in found:
            found.remove(killer)
        found.insert(0, killer)
        del found[3:]

    def recent_killers(self, path, already_run):
        tried = [k for k in self.killers.get(path, []) if k not in already_run]
        for killer in tried:
            program, _, case = killer.partition(":")
            code, out = self.programs[program].run([case], timeout=self.suite_limit)
            verdict = self.confirmed(test_verdict(program, code, out))
            if verdict:
                return verdict, tried
        return None, tried

    def confirmed(self, verdict):
        """A test case that does not reach the mutated line and fails is run
        once more: one that fails only some of the time (a window test on a
        display another run shares, a loaded machine) kills nothing, and would
        otherwise become the file's first killer to try, and fail again."""
        if not verdict:
            return None
        program, _, case = verdict[1].partition(":")
        if program not in self.programs or "." not in case or " " in case:
            return verdict  # a timeout or a crash: not run again
        code, out = self.programs[program].run([case], timeout=self.suite_limit)
        if test_verdict(program, code, out):
            return verdict
        progress("mutants: {} failed once and passed again: not a kill".format(verdict[1]))
        return None

    def rest_of_suite(self, already_run):
        """Every test case but those that already passed, two programs at a time."""
        passed = {}
        for case in already_run:
            program, _, name = case.partition(":")
            passed.setdefault(program, []).append(name)

        def run(program):
            skipped = passed.get(program.name)
            filter_ = ["-" + ":".join(skipped)] if skipped else []
            code, out = program.run(filter_, timeout=self.suite_limit)
            return test_verdict(program.name, code, out)

        with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
            for verdict in pool.map(run, self.programs.values()):
                verdict = self.confirmed(verdict)
                if verdict:
                    return verdict
        return None

    def covering_tests(self, cases):
        """The cheapest program first, each built just before it runs: a fault
        its first program catches costs one program's build."""
        by_program = {}
        for case in cases:
            program, _, name = case.partition(":")
            by_program.setdefault(program, []).append(name)
        cost = {p: sum(self.coverage["cases"].get(p + ":" + c, 1.0) for c in names)
                for p, names in by_program.items()}
        for program in sorted(by_program, key=cost.get):
            target = os.path.relpath(self.programs[program].executable, BUILD)
            code, _ = scratch_build.build(BUILD, [target] + self.linked)
            if code != 0:
                return "UNVIABLE", ""
            limit = max(10.0, 3 * cost[program]) * self.slowness
            code, out = self.programs[program].run(by_program[program], timeout=limit,
                                                   fail_fast=True)
            verdict = test_verdict(program, code, out)
            if verdict:
                return verdict
        return None


def test_verdict(program, code, out):
    """KILLED, with the test case that failed, a timeout or an exit status;
    None when the run passed."""
    if code is None:
        return "KILLED", program + ": timeout"
    if code != 0:
        failed = re.findall(r"^\[  FAILED  \] (\S+)", out, re.M)
        return "KILLED", program + ":" + (failed[0] if failed else "exit {}".format(code))
    return None


# The devices the tests write to. A fault in the output rule can rename a
# file over one (the tests run as root here): the machine's, not the run's.
# Each is checked after every mutant; one no longer a device is made one again
# and the run stops, naming the mutant, for its test to be mended.
DEVICES = {"/dev/null": (1, 3), "/dev/zero": (1, 5), "/dev/full": (1, 7)}


def keep_devices(mutant=None):
    for path, (major, minor) in DEVICES.items():
        try:
            if stat.S_ISCHR(os.lstat(path).st_mode):
                continue
            os.remove(path)
        except FileNotFoundError:
            pass
        os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(major, minor))
        os.chmod(path, 0o666)
        if mutant is None:
            progress("mutants: {} was no device (made one again)".format(path))
            continue
        sys.exit("mutants: {} was no device after {} (made one again); a test wrote over the "
                 "machine's device".format(path, mutant["id"]))


def hold_work_folder():
    """One run at a time in build-mutants/: a second would empty the first's
    scratch folder under its tests and mutate the tree it builds. The lock
    ends with the process, however it ends."""
    lock = open(os.path.join(WORK, "lock"), "a+")
    try:
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except BlockingIOError:
        lock.seek(0)
        sys.exit("mutants: another run is using build-mutants/ (process {}); wait for it or "
                 "stop it".format(lock.read().strip() or "unknown"))
    lock.truncate(0)
    lock.write(str(os.getpid()))
    lock.flush()
    return lock


def run(mutants, results, sanitized=False):
    wanted = {m["id"] for m in mutants}
    todo = [m for m in mutants if m["id"] not in results]
    _lock = hold_work_folder()  # held while this run lasts
    session = Session(sanitized)
    for entry in results.values():  # in the order they were found
        if entry["result"] == "KILLED":
            session.remember_killer(entry["file"], entry["killer"])
    progress("mutants: {} to run, {} done before; set-up took {:.0f} s".format(
        len(todo), len(mutants) - len(todo), session.setup_seconds))
    started = time.time()
    with open(RESULTS, "a", encoding="utf-8") as out:
        for n, m in enumerate(todo, 1):
            begun = time.time()
            if m.get("equivalent"):
                result, killer = "EQUIVALENT", m["equivalent"]
            else:
                result, killer = session.run_one(m)
                if result == "KILLED":
                    session.remember_killer(m["file"], killer)
                    if sanitized:
                        killer += " (sanitized build)"
            entry = {k: m[k] for k in ("id", "file", "line", "operator", "original", "mutated")}
            entry.update(result=result, killer=killer, seconds=round(time.time() - begun, 1))
            out.write(json.dumps(entry) + "\n")
            out.flush()
            results[m["id"]] = entry
            left = (time.time() - started) / n * (len(todo) - n)
            progress("[{}/{}] {:<11} {}:{} {} (about {:.0f} min left)".format(
                n, len(todo), result, m["file"], m["line"], m["operator"], left / 60))
    spent = time.time() - started
    scratch_build.build(BUILD)  # leave the scratch build unmutated
    report([e for i, e in results.items() if i in wanted])
    if todo:
        print("mutants: {} run in {:.0f} s after {:.0f} s of set-up: mean {:.1f} s per mutant".format(
            len(todo), spent, session.setup_seconds, spent / len(todo)))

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
    print("\n{:<44} {:<10} {:<11} {}".format("file:line", "operator", "result",
                                             "mutated line / killed by"))
    for e in sorted(entries, key=lambda e: (e["file"], e["line"])):
        where = "{}:{}".format(e["file"], e["line"])
        detail = e["mutated"][:70] + ("  [" + e["killer"] + "]" if e.get("killer") else "")
        print("{:<44} {:<10} {:<11} {}".format(where, e["operator"], e["result"], detail))
    folders = {}
    for e in entries:
        folder = os.path.dirname(e["file"]) or "."
        folders.setdefault(folder, dict.fromkeys(RESULT_NAMES, 0))[e["result"]] += 1
    print("\n{:<28} {:>6} {:>7} {:>9} {:>12} {:>10} {:>9}".format(
        "folder", "made", "killed", "survived", "not covered", "equivalent", "unviable"))
    for folder, row in sorted(folders.items()):
        made = sum(row.values()) - row["UNVIABLE"]
        print("{:<28} {:>6} {:>7} {:>9} {:>12} {:>10} {:>9}".format(
            folder, made, row["KILLED"], row["SURVIVED"], row["NOT COVERED"], row["EQUIVALENT"],
            row["UNVIABLE"]))
    killed = sum(r["KILLED"] for r in folders.values())
    missed = sum(r["SURVIVED"] + r["NOT COVERED"] for r in folders.values())
    if killed + missed:
        print("\nmutants: {} of {} killed ({:.0f}%)".format(killed, killed + missed,
                                                             100 * killed / (killed + missed)))
    with open(os.path.join(WORK, "survivors.txt"), "w", encoding="utf-8") as f:
        for e in entries:
            if e["result"] in ("SURVIVED", "NOT COVERED"):
                f.write("{}:{} {} {} | {} | {}\n".format(e["file"], e["line"], e["result"],
                                                         e["operator"], e["original"],
                                                         e["mutated"]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("targets", nargs="*", help="files or folders, or FILE:FROM-TO for some lines of a file "
                        "(default: %(default)s)",
                        default=DEFAULT_TARGETS)
    parser.add_argument("--changed", metavar="REV", help="only the lines changed since REV")
    parser.add_argument("--sample", type=int, metavar="N", help="a sample of N mutants")
    parser.add_argument("--seed", type=int, default=1, metavar="S", help="the sample's seed")
    parser.add_argument("--list", action="store_true", help="list the mutants and stop")
    parser.add_argument("--report", action="store_true", help="the table of the results so far")
    parser.add_argument("--fresh", action="store_true", help="forget earlier results")
    parser.add_argument("--breaks", metavar="FILE", help="run the faults written by hand in FILE")
    parser.add_argument("--retry", action="store_true",
                        help="run the survivors and the not covered of earlier runs again")
    parser.add_argument("--sanitized", action="store_true",
                        help="build and test with AddressSanitizer, LeakSanitizer and UBSan")
    args = parser.parse_args()

    os.makedirs(WORK, exist_ok=True)
    if args.retry:
        mutants = survivors_again(read_results())
        if args.targets != DEFAULT_TARGETS:
            mutants = within(mutants, args.targets)
        if args.list:
            for m in mutants:
                print("{}:{} {:<10} {}".format(m["file"], m["line"], m["operator"], m["mutated"]))
            return
        run(mutants, {}, args.sanitized)
        return
    if args.breaks:
        mutants = hand_breaks(args.breaks)
        if args.list:
            for m in mutants:
                print("{}:{} {}".format(m["file"], m["line"], m["why"]))
            return
        run(mutants, {}, args.sanitized)  # every break, every time: the tests may have changed
        return
    files = source_files(args.targets)
    mutants = all_mutants(files, changed_lines(args.changed) if args.changed else None,
                          line_ranges(args.targets))
    if args.sample:
        mutants = stratified_sample(mutants, args.sample, args.seed)
    if args.list:
        for m in mutants:
            print("{}:{} {:<10} {}".format(m["file"], m["line"], m["operator"], m["mutated"]))
        print("mutants: {} in {} files".format(len(mutants), len({m["file"] for m in mutants})))
        return
    if args.fresh and os.path.exists(RESULTS):
        os.remove(RESULTS)
    results = read_results()
    if args.report:
        wanted = {m["id"] for m in mutants}
        report([e for i, e in results.items() if i in wanted])
        return
    run(mutants, results, args.sanitized)


if __name__ == "__main__":
    main()
