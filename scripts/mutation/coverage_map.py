"""Which test cases run which lines: a build with gcc's coverage counters, each
test case run alone, and gcov's count of every line after it. Made once per
state of the sources and kept beside the results."""
import concurrent.futures
import hashlib
import json
import os
import shutil
import subprocess
import sys
import time

from . import scratch_build
from .scratch_build import sh, test_programs

EVERY_CASE = "*"  # a line the map cannot place: the whole suite decides
# Raised when the way the map is made changes, so a map made the old way is
# made again.
MAP_VERSION = b"2: the tests' objects and pictures/ counted"


def tree_hash(tree, files):
    """The sources and the build's own files, and how the map is made: a
    change to a README or another script keeps the map."""
    digest = hashlib.sha256(MAP_VERSION)
    built = (".cpp", ".h", ".c", ".cmake", "CMakeLists.txt", "CMakePresets.json")
    for path in sorted(f for f in files if f.endswith(built)):
        full = os.path.join(tree, path)
        if os.path.isfile(full):
            digest.update(path.encode())
            with open(full, "rb") as f:
                digest.update(hashlib.sha256(f.read()).digest())
    return digest.hexdigest()


def gcno_files(build, source_names):
    """The notes files of the project's own objects (CMake names them
    after the source: console.cpp.gcno)."""
    found = []
    for root, _, names in os.walk(build):
        for name in names:
            if name.endswith(".gcno") and name[:-len(".gcno")] in source_names:
                found.append(os.path.join(root, name))
    return found


class Worker:
    """A folder the counters of one test case at a time are written under
    (GCOV_PREFIX), with links to the build's notes files beside them."""

    def __init__(self, root, notes):
        self.root = root
        shutil.rmtree(root, ignore_errors=True)
        self.data = []
        for note in notes:
            mirrored = root + note
            os.makedirs(os.path.dirname(mirrored), exist_ok=True)
            os.symlink(note, mirrored)
            self.data.append(mirrored[:-len(".gcno")] + ".gcda")

    def clear(self):
        for path in self.data:
            if os.path.exists(path):
                os.remove(path)

    def lines_run(self, tree):
        present = [p for p in self.data if os.path.exists(p)]
        if not present:
            return {}
        ran = {}
        for path, entry in gcov_entries(present, self.root, tree):
            lines = ran.setdefault(path, set())
            lines.update(l["line_number"] for l in entry["lines"] if l["count"] > 0)
        return ran


def gcov_entries(files, cwd, tree):
    """(path in the tree, gcov's JSON entry) for each of the tree's sources
    that gcov reports on for `files` (notes or counts)."""
    done = subprocess.run(["gcov", "--json-format", "--stdout"] + files, cwd=cwd,
                          capture_output=True, text=True)
    prefix = tree.rstrip("/") + "/"
    for row in done.stdout.splitlines():
        if not row.startswith("{"):
            continue
        for entry in json.loads(row)["files"]:
            path = entry["file"]
            if path.startswith(prefix) and "/build-" not in path[len(prefix):]:
                yield path[len(prefix):], entry


def program_shapes(tree, build):
    """Every line gcov knows of in each source, run or not, and the
    functions' extents: a line gcov does not count (the second line of a
    statement) takes the verdict of the counted line before it."""
    shapes = {}
    for path, entry in gcov_entries(gcno_files(build, _all_names(tree)), build, tree):
        shape = shapes.setdefault(path, {"lines": set(), "functions": set()})
        shape["lines"].update(l["line_number"] for l in entry["lines"])
        shape["functions"].update((f["start_line"], f["end_line"]) for f in entry["functions"])
    return shapes


def _all_names(tree):
    """The sources whose objects count. The tests' own are among them: an
    inline function of a product header that a test also calls is linked once,
    from whichever object comes first, often the test's, and its counters are
    there."""
    names = set()
    for folder in ("Padtrail", "atomic_file", "host", "pictures", "tools", "sdk", "tests"):
        for _, _, files in os.walk(os.path.join(tree, folder)):
            names.update(f for f in files if f.endswith((".cpp", ".c")))
    return names


def build_map(tree, build, work, files, progress):
    """{"hash", "cases": {case: seconds}, "lines": {file: {line: [case...]}},
    "shapes": {...}}, made anew only when the sources changed."""
    stamp = tree_hash(tree, files)
    saved = os.path.join(work, "coverage-map.json")
    if os.path.exists(saved):
        with open(saved, encoding="utf-8") as f:
            old = json.load(f)
        if old.get("hash") == stamp:
            return old
    started = time.time()
    scratch_build.configure(tree, build, "-O0 --coverage", "--coverage")
    progress("mutants: building the coverage build")
    code, out = sh(["cmake", "--build", build, "-j", str(os.cpu_count() or 2)], timeout=3600)
    if code != 0:
        sys.exit("mutants: the coverage build fails:\n" + out[-3000:])
    notes = gcno_files(build, _all_names(tree))
    programs = test_programs(build)
    cases = [(p, c) for p in programs for c in p.cases()]
    workers = [Worker(os.path.join(work, "coverage-run", str(n)), notes)
               for n in range(os.cpu_count() or 2)]
    free = list(workers)
    lines, timing, failing = {}, {}, []

    def run_case(program, case):
        worker = free.pop()
        try:
            worker.clear()
            begun = time.time()
            code, _ = program.run([case], env={"GCOV_PREFIX": worker.root,
                                               "GCOV_PREFIX_STRIP": "0"}, timeout=600)
            seconds = time.time() - begun
            return program.name + ":" + case, code, seconds, worker.lines_run(tree)
        finally:
            free.append(worker)

    with concurrent.futures.ThreadPoolExecutor(len(workers)) as pool:
        jobs = [pool.submit(run_case, p, c) for p, c in cases]
        for n, job in enumerate(concurrent.futures.as_completed(jobs), 1):
            name, code, seconds, ran = job.result()
            timing[name] = seconds
            if code != 0:
                failing.append(name)
            for path, numbers in ran.items():
                per_line = lines.setdefault(path, {})
                for number in numbers:
                    per_line.setdefault(str(number), []).append(name)
            progress("mutants: coverage map, test case {}/{}".format(n, len(cases)), end="\r")
    progress("")
    if failing:
        sys.exit("mutants: these test cases fail when run alone: " + ", ".join(sorted(failing)))
    shapes = program_shapes(tree, build)
    made = {"hash": stamp, "cases": timing, "lines": lines,
            "shapes": {f: {"lines": sorted(s["lines"]), "functions": sorted(s["functions"])}
                       for f, s in shapes.items()},
            "seconds": time.time() - started}
    with open(saved + ".tmp", "w", encoding="utf-8") as f:
        json.dump(made, f)
    os.replace(saved + ".tmp", saved)
    return made


def covering_cases(coverage, path, number):
    """The test cases that run a line: a list (empty when none does), or
    EVERY_CASE when the map cannot tell (a line outside any function: a
    constant, a default member value)."""
    shape = coverage["shapes"].get(path)
    if shape is None:
        return EVERY_CASE
    per_line = coverage["lines"].get(path, {})
    counted = set(shape["lines"])
    if number not in counted:
        inside = [f for f in shape["functions"] if f[0] <= number <= f[1]]
        if not inside:
            return EVERY_CASE
        start = max(f[0] for f in inside)
        before = [n for n in counted if start <= n < number]
        if before:
            number = max(before)
        else:
            after = [n for n in counted if number < n <= min(f[1] for f in inside)]
            if not after:
                return EVERY_CASE
            number = min(after)
    return sorted(set(per_line.get(str(number), [])))
