#!/usr/bin/env python3
"""Runs every test program of a build once, each as a single process, the
programs in parallel.

One process per program (not one per test, as CTest does) makes state that a
test leaves behind fail the tests after it instead of hiding. Window tests
each get an X server of their own, so the ones that watch the root window
never share it. The programs and their working folders come from CTest's own
list, so nothing registered there is missed.

Prints a line per program as it ends, then the output of every failed test
(and whatever a sanitizer reported after the tests), and writes the totals
("passed failed skipped") and the slowest tests to the given files.

Usage: run_test_programs.py BUILD_DIR JOBS TOTALS_FILE SLOWEST_FILE
"""
import concurrent.futures
import json
import os
import re
import signal
import subprocess
import sys
import time

PROGRAM_TIMEOUT = 1800  # seconds for a whole program
SHOWN_LINES = 300       # of one failed test's output
SLOWEST = 20

RUN = re.compile(r"\[ RUN      \] (\S+)\s*$")
DONE = re.compile(r"\[ {7}OK \] (\S+) \((\d+) ms\)\s*$")
FAILED = re.compile(r"\[  FAILED  \] ([^\s,]+).* \((\d+) ms\)\s*$")
SKIPPED = re.compile(r"\[  SKIPPED \] (\S+) \((\d+) ms\)\s*$")
FINISHED = re.compile(r"^\[==========\] \d+ tests? from .* ran\.")
# GoogleTest's own closing summary, which says nothing the results don't.
SUMMARY = re.compile(r"^(\[  (PASSED|FAILED|SKIPPED) *\] |\s*\d+ FAILED TESTS?$|\s*YOU HAVE \d+ DISABLED|\s*$)")


class Program:
    def __init__(self, path, workdir, gui, count):
        self.path = path
        self.name = os.path.basename(path)
        self.workdir = workdir
        self.gui = gui
        self.count = count
        self.log = None
        self.status = None
        self.seconds = 0.0
        self.results = {}   # test name -> ("passed" | "failed" | "skipped", ms)
        self.blocks = {}    # failed test name -> its lines
        self.trailer = []   # lines after the last test, when the exit status is bad
        self.failures = []  # names of failed tests, and of the program itself when needed


def programs_of(build_dir):
    listing = subprocess.run(["ctest", "--test-dir", build_dir, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    found = {}
    for test in json.loads(listing)["tests"]:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        path = test["command"][0]
        if path not in found:
            found[path] = Program(path, properties.get("WORKING_DIRECTORY", build_dir),
                                  "gui" in properties.get("LABELS", []), 0)
        found[path].count += 1
    return sorted(found.values(), key=lambda p: -p.count)


def start_x_server():
    """An Xvfb on a display number it picks itself: no race with other servers.
    It never resets: a reset when a test closes the last connection would
    refuse the next test's connection while it lasts."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip().isdigit():
        server.kill()
        server.wait()
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number.decode().strip()


def run(program, log_dir):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    server = None
    program.log = os.path.join(log_dir, program.name + ".log")
    started = time.monotonic()
    try:
        if program.gui:
            server, env["DISPLAY"] = start_x_server()
            env["SDL_VIDEODRIVER"] = "x11"
        with open(program.log, "wb") as log:
            process = subprocess.Popen([program.path, "--gtest_also_run_disabled_tests"], cwd=program.workdir,
                                       env=env, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
            try:
                program.status = process.wait(timeout=PROGRAM_TIMEOUT)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
                program.status = "timed out after %d s" % PROGRAM_TIMEOUT
    except Exception as error:  # the program could not even start
        program.status = "not run: %s" % error
        with open(program.log, "a") as log:
            log.write(program.status + "\n")
    finally:
        if server:
            server.terminate()
            server.wait()
    program.seconds = time.monotonic() - started
    read_results(program)
    return program


def read_results(program):
    with open(program.log, "rb") as log:
        lines = log.read().decode("utf-8", "replace").splitlines()
    current, block, last_result_line = None, [], -1
    for index, line in enumerate(lines):
        if current is not None:
            block.append(line)
        started = RUN.search(line)
        if started:
            current, block = started.group(1), [line]
            continue
        for pattern, state in ((DONE, "passed"), (FAILED, "failed"), (SKIPPED, "skipped")):
            match = pattern.search(line)
            if match and match.group(1) == current:
                program.results[current] = (state, int(match.group(2)))
                if state == "failed":
                    program.blocks[current] = block
                current, last_result_line = None, index
                break
    ended_inside_a_test = current is not None
    if ended_inside_a_test:
        # A crash, an abort or a sanitizer report: the test's block shows it.
        program.results[current] = ("failed", 0)
        program.blocks[current] = block
    program.failures = [name for name, (state, _) in program.results.items() if state == "failed"]
    if program.status != 0 and not ended_inside_a_test:
        finished = [i for i, line in enumerate(lines) if FINISHED.search(line)]
        rest = lines[(finished[-1] if finished else last_result_line) + 1:]
        program.trailer = [line for line in rest if not SUMMARY.search(line)]
        if not program.failures:
            program.failures.append("%s (exit status %s)" % (program.name, program.status))


def shown(lines):
    if len(lines) <= SHOWN_LINES:
        return lines
    return lines[:SHOWN_LINES // 3] + ["... %d lines left out ..." % (len(lines) - SHOWN_LINES)] \
        + lines[-(SHOWN_LINES - SHOWN_LINES // 3):]


def main():
    build_dir, jobs, totals_file, slowest_file = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    log_dir = os.path.join(build_dir, "test-logs")
    os.makedirs(log_dir, exist_ok=True)
    programs = programs_of(build_dir)
    if not programs:
        print("no test programs registered in " + build_dir)
        return 1
    print("%d test programs, %d tests, %d at a time" % (len(programs), sum(p.count for p in programs), jobs))
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for done in concurrent.futures.as_completed([pool.submit(run, p, log_dir) for p in programs]):
            p = done.result()
            states = [state for state, _ in p.results.values()]
            print("  %-22s %5d passed %4d failed %4d skipped %7.1f s%s" % (
                p.name, states.count("passed"), len(p.failures), states.count("skipped"), p.seconds,
                "" if p.status == 0 else "   exit status %s" % p.status), flush=True)

    passed = failed = skipped = 0
    timings = []
    for p in programs:
        for name, (state, ms) in p.results.items():
            timings.append((ms, p.name, name))
            if state == "passed":
                passed += 1
            elif state == "skipped":
                skipped += 1
        failed += len(p.failures)
        for name in p.failures:
            print("\n==== %s: %s failed (whole output in %s)" % (p.name, name, p.log))
            print("\n".join(shown(p.blocks.get(name, []))))
        if p.trailer:
            print("\n==== %s: after its tests, exit status %s" % (p.name, p.status))
            print("\n".join(shown(p.trailer)))

    with open(totals_file, "w") as out:
        out.write("%d %d %d\n" % (passed, failed, skipped))
    with open(slowest_file, "w") as out:
        for ms, program, name in sorted(timings, reverse=True)[:SLOWEST]:
            out.write("%9d ms  %-22s %s\n" % (ms, program, name))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
