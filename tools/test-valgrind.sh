#!/bin/sh
# Builds the invoice editor's tests as tools/build.sh does, in build-valgrind/ with
# debug information valgrind can read, and runs them under valgrind's memcheck,
# each as CTest registers it (command and environment):
# a test fails when valgrind finds a read or write of freed, unowned or
# unwritten memory. The libraries' own reports that tools/valgrind.supp names
# are left out. It takes several minutes and is not part of tools/test.sh.
# Extra arguments go to CMake's configure step.
set -eu
cd "$(dirname "$0")/.."
tests=$(sed -n 's/^invoice_add_test(\([a-z_]*\).*/\1/p' tests/editor/CMakeLists.txt)
BUILD_DIR=${BUILD_DIR:-build-valgrind}
export BUILD_DIR
BUILD_TARGETS=$(echo $tests)
export BUILD_TARGETS
sh tools/build.sh -DINVOICE_COMPACT_DEBUG=OFF "$@"
# shellcheck disable=SC2086 # one test name per word
python3 - "$BUILD_DIR" $tests <<'PYTHON'
import json
import os
import subprocess
import sys

build, names = sys.argv[1], sys.argv[2:]
listing = json.loads(subprocess.check_output(["ctest", "--show-only=json-v1"], cwd=build))
suppressions = os.path.abspath(os.path.join("tools", "valgrind.supp"))
valgrind = ["valgrind", "--quiet", "--error-exitcode=99", "--leak-check=no", "--track-origins=yes",
            "--suppressions=" + suppressions]
failed = []
for test in listing["tests"]:
    if test["name"] not in names:
        continue
    environment = dict(os.environ)
    # PCRE2's compiled patterns read past their text's end on purpose; valgrind cannot tell.
    environment["QT_ENABLE_REGEXP_JIT"] = "0"
    for prop in test.get("properties", []):
        if prop["name"] == "ENVIRONMENT":
            environment.update(item.split("=", 1) for item in prop["value"])
    print("== " + test["name"], flush=True)
    if subprocess.call(valgrind + test["command"], cwd=build, env=environment) != 0:
        failed.append(test["name"])
print("valgrind: " + (", ".join(failed) + " failed" if failed else "every editor test clean"))
sys.exit(1 if failed else 0)
PYTHON
