"""The scratch copy of the tree, its builds and its test programs."""
import json
import os
import re
import shutil
import signal
import subprocess
import sys


def sh(command, timeout=None, cwd=None, env=None):
    # A failing test may print bytes that are not UTF-8 (a script word it shows
    # as read): they must not end the run. Each command runs in a process
    # group of its own, so a timeout ends all it started (a test under
    # xvfb-run and its X server too), not only the launcher: a hung test left
    # behind would take a core from every mutant after it.
    with subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, text=True, errors="replace",
                          start_new_session=True) as process:
        try:
            out, err = process.communicate(timeout=timeout)
            return process.returncode, out + err
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            out, err = process.communicate()
            return None, (out or "") + (err or "")


def copy_tree(repo, tree):
    """The tracked files, copied where they differ, so the scratch builds
    stay incremental and the work tree is never touched."""
    files = subprocess.run(["git", "-C", repo, "ls-files", "-z"], capture_output=True,
                           check=True).stdout.decode().split("\0")
    files = [f for f in files if f]
    for path in files:
        source, copy = os.path.join(repo, path), os.path.join(tree, path)
        if os.path.isdir(source) or not os.path.exists(source):
            continue
        os.makedirs(os.path.dirname(copy), exist_ok=True)
        with open(source, "rb") as a:
            data = a.read()
        if not os.path.exists(copy) or open(copy, "rb").read() != data:
            with open(copy, "wb") as b:
                b.write(data)
    return files


def linker_flags(more=""):
    """LLVM's linker where it is installed: a test program links in a tenth
    of the time, and a mutant of the host library relinks a dozen."""
    flags = (more + " -fuse-ld=lld").strip() if shutil.which("ld.lld") else more
    return ["-DCMAKE_{}_LINKER_FLAGS={}".format(kind, flags)
            for kind in ("EXE", "MODULE", "SHARED")]


def configure(tree, build, compile_flags="-O1", link_flags="", options=()):
    # Each mutant rebuilds a file or two and relinks: -O1 without debug
    # information builds in about half the time, and the tests still run fast.
    # Configured every run, so a changed flag reaches an old build.
    code, out = sh(["cmake", "-S", tree, "-B", build, "-G", "Ninja", "-DPADTRAIL_BENCHMARKS=OFF",
                    "-DCMAKE_BUILD_TYPE=None", "-DCMAKE_CXX_FLAGS=" + compile_flags,
                    "-DCMAKE_C_FLAGS=" + compile_flags] + list(options) +
                   linker_flags(link_flags))
    if code != 0:
        sys.exit("mutants: cannot configure the scratch build:\n" + out)


def build(build_dir, targets=()):
    return sh(["cmake", "--build", build_dir, "-j", str(os.cpu_count() or 2), "--"] +
              list(targets), timeout=1200)


def linked_targets(build_dir):
    """What the build links that is not a test program: the module, the
    programs the tests start, libraries they load."""
    done = subprocess.run(["ninja", "-C", build_dir, "-t", "targets", "all"], capture_output=True,
                          text=True, check=True).stdout
    found = []
    for row in done.splitlines():
        output, _, rule = row.partition(": ")
        if re.match(r"CXX_(EXECUTABLE|MODULE_LIBRARY|SHARED_LIBRARY)_LINKER", rule) and \
                not output.startswith(("tests/", "benchmarks/", "fuzz/")):
            found.append(output)
    return found


class Program:
    """One test program as ctest runs it: its launcher, environment and folder."""

    def __init__(self, test):
        self.name = test["name"]
        self.command = test["command"]
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        self.cwd = properties.get("WORKING_DIRECTORY")
        self.env = dict(v.split("=", 1) for v in properties.get("ENVIRONMENT", []))
        self.executable = next(a for a in reversed(self.command) if os.path.isfile(a))

    def cases(self):
        listed = subprocess.run([self.executable, "--gtest_list_tests"], capture_output=True,
                                text=True, check=True, cwd=self.cwd).stdout
        found, suite = [], None
        for row in listed.splitlines():
            row = row.split("#")[0].rstrip()
            if not row:
                continue
            if not row.startswith(" "):
                suite = row.strip()
            else:
                found.append(suite + row.strip())
        return found

    def run(self, cases, env=None, timeout=600, fail_fast=False):
        command = list(self.command)
        if cases:
            command.append("--gtest_filter=" + ":".join(cases))
        if fail_fast:
            command.append("--gtest_fail_fast")
        merged = dict(os.environ)
        merged.update(self.env)
        merged.update(env or {})
        return sh(command, timeout=timeout, cwd=self.cwd, env=merged)


def test_programs(build_dir):
    listed = subprocess.run(["ctest", "--test-dir", build_dir, "--show-only=json-v1"],
                            capture_output=True, text=True, check=True).stdout
    return [Program(t) for t in json.loads(listed)["tests"]]


def run_suite(build_dir, timeout):
    command = ["ctest", "--test-dir", build_dir, "-j", str(os.cpu_count() or 2), "--timeout",
               str(int(timeout)), "--stop-on-failure"]
    code, out = sh(command, timeout=timeout + 30)
    failed = re.findall(r"^\s*\d+ - (\S+) \(", out, re.M)
    return code, failed
