#!/usr/bin/env python3
"""Runs CTest in the current folder with the arguments given, then lists the test
cases that skipped and why. Exits with CTest's own status.

Usage: tools/ctest_skips.py [ctest arguments...]

CTest counts a test executable whose cases skipped as passed; the reasons are in
the executables' own output, QtTest's lines "SKIP   : Class::case(row) reason".
CTest keeps each test's output in its JUnit file, whole when its limits on the
output it keeps are high enough.
"""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

SKIP_MARK = "SKIP   : "
# Far above what a test writes; CTest keeps only 1 KB of a passed test's output by default.
KEPT_OUTPUT_BYTES = "16777216"


def skipped(junit_path):
    """(test, case and reason) of every skip, in the order of the file."""
    found = []
    for case in ElementTree.parse(junit_path).getroot().iter("testcase"):
        for line in (case.findtext("system-out") or "").splitlines():
            if line.startswith(SKIP_MARK):
                found.append((case.get("name", "?"), line[len(SKIP_MARK):].strip()))
    return found


def main(arguments):
    with tempfile.TemporaryDirectory() as folder:
        junit = os.path.join(folder, "ctest.xml")
        status = subprocess.call(["ctest"] + arguments + [
            "--output-junit", junit,
            "--test-output-size-passed", KEPT_OUTPUT_BYTES,
            "--test-output-size-failed", KEPT_OUTPUT_BYTES])
        sys.stdout.flush()
        print()
        try:
            found = skipped(junit)
        except (OSError, ElementTree.ParseError) as error:
            print("The skipped tests cannot be listed: %s" % error)
            return status
    if not found:
        print("No test skipped.")
    else:
        print("Skipped, not tried on this machine (%d):" % len(found))
        for test, why in found:
            print("  %s: %s" % (test, why))
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
