#!/bin/sh
# Installs what is missing, builds what the program needs and starts morva FAKTURY.
# The tests and benchmarks stay configured in the same build folder, for tools/test.sh;
# mirvole is built beside Invoice, which runs it for "Eksportuj z wersji 1".
set -eu
cd "$(dirname "$0")/.."
BUILD_TARGETS="Invoice mirvole Pendrel" sh tools/build.sh
exec "${BUILD_DIR:-build}/bin/Invoice"
