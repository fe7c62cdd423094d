#!/usr/bin/env python3
"""Checks that every test registered with CTest in a build has a time limit of its own.

kelvaris_add_test (cmake/KelvarisTargets.cmake) gives each case a TIMEOUT property, so that a
case that hangs fails by name. Without it CTest falls back on its default of 10,000,000 seconds
and every test still passes, so nothing else would notice the limit gone.

The tests come from CTest itself (ctest -N --show-only=json-v1). GoogleTest cases are registered
when their binary is built, so run this after the build: a binary not built yet is listed under
a "<binary>_NOT_BUILT" placeholder, which has no limit and is reported as such.

Usage: scripts/check-test-timeouts.py BUILD_DIR
Prints one line per test without a positive TIMEOUT and exits 1 when there is any.
"""

import argparse
import json
import subprocess
import sys


def list_tests(build_dir):
    """Returns CTest's list of tests: [{"name": ..., "properties": [...]}, ...]."""
    listing = subprocess.run(["ctest", "--test-dir", build_dir, "-N", "--show-only=json-v1"],
                             check=True, stdout=subprocess.PIPE, text=True)
    return json.loads(listing.stdout).get("tests", [])


def timeout_of(test):
    """The test's TIMEOUT in seconds, or None when it has none."""
    for prop in test.get("properties", []):
        if prop.get("name") == "TIMEOUT":
            return prop.get("value")
    return None


def problem(test):
    """Why the test's time limit is missing, or None when it has a positive one."""
    timeout = timeout_of(test)
    if timeout is None:
        return "has no TIMEOUT (CTest would wait 10,000,000 seconds for it)"
    if not isinstance(timeout, (int, float)) or timeout <= 0:
        return f"has TIMEOUT {timeout!r}, which is no time limit"
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir", help="a configured and built build folder")
    args = parser.parse_args()
    tests = list_tests(args.build_dir)
    if not tests:
        print(f"check-test-timeouts: CTest lists no tests in {args.build_dir}", file=sys.stderr)
        return 1
    lines = [f"{test['name']}: {why}" for test in tests if (why := problem(test)) is not None]
    if not lines:
        print(f"check-test-timeouts: {len(tests)} tests each have a time limit")
        return 0
    print("\n".join(lines), flush=True)
    print(f"check-test-timeouts: {len(lines)} of {len(tests)} tests have no time limit",
          file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
