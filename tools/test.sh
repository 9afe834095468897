#!/bin/sh
# Installs what is missing, builds with warnings as errors and runs every test,
# then lists the test cases that skipped and why. The exit status is CTest's.
# $JOBS limits the jobs at once, for the build and the tests alike.
set -eu
cd "$(dirname "$0")/.."
tools=$(pwd)/tools
sh tools/build.sh -DINVOICE_WERROR=ON
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
cd "${BUILD_DIR:-build}"
# A build folder without tests fails here instead of passing with nothing run.
QT_QPA_PLATFORM=offscreen python3 "$tools/ctest_skips.py" --no-tests=error --output-on-failure -j "$jobs"
