#!/bin/sh
# Installs what is missing and builds into build/ (or $BUILD_DIR): everything, or
# only the targets named in $BUILD_TARGETS, with $JOBS jobs at once (by default Ninja's
# own choice, two more than the processors). Extra arguments go to CMake's configure step.
set -eu
cd "$(dirname "$0")/.."
sh tools/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
# shellcheck disable=SC2086 # the target names are separate words
cmake --build "$BUILD_DIR" ${JOBS:+-j "$JOBS"} ${BUILD_TARGETS:+--target $BUILD_TARGETS}
