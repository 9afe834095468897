#!/bin/sh
# Runs tools/install-deps.sh against stand-ins for dpkg-query, apt-get, sudo, locale and
# sleep placed first on PATH: each records how it was called, so that nothing is installed
# and no time passes. Usage: CheckInstallDeps.sh SCRIPT WORK_DIR
set -u
script=$1
work=$2
failures=0

fail() {
    echo "FAIL $case: $*"
    failures=$((failures + 1))
}

# Writes the stand-ins into $work/$1/bin. $MISSING names the packages dpkg-query reports
# absent; $LIST_LOCKS is how many times apt-get update finds the lists locked ("always"
# for every time); $UPDATE_ERROR makes it fail for another reason.
stand_ins() {
    dir=$work/$1
    rm -rf "$dir"
    mkdir -p "$dir/bin"
    log=$dir/calls
    : >"$log"
    cat >"$dir/bin/dpkg-query" <<EOF
#!/bin/sh
for name in \$*; do :; done
case " $MISSING " in *" \$name "*) exit 1 ;; esac
printf 'install ok installed'
EOF
    cat >"$dir/bin/apt-get" <<EOF
#!/bin/sh
echo "apt-get \$*" >>"$log"
case " \$* " in
*" update "*)
    if [ -n "$UPDATE_ERROR" ]; then
        echo "E: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease" >&2
        exit 100
    fi
    count=\$(grep -c ' update' "$log")
    if [ "$LIST_LOCKS" = always ] || [ "\$count" -le "$LIST_LOCKS" ]; then
        echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 42 (apt-get)" >&2
        exit 100
    fi
esac
EOF
    cat >"$dir/bin/sudo" <<'EOF'
#!/bin/sh
exec "$@"
EOF
    printf '#!/bin/sh\necho C.utf8\necho pl_PL.utf8\n' >"$dir/bin/locale"
    printf '#!/bin/sh\necho "sleep $*" >>"%s"\n' "$log" >"$dir/bin/sleep"
    chmod +x "$dir/bin/"*
}

run() {
    PATH="$work/$case/bin:$PATH" sh "$script" >"$work/$case/out" 2>"$work/$case/err"
    status=$?
}

calls() {
    grep -c "$1" "$log"
}

case=prepared_machine
MISSING="" LIST_LOCKS=0 UPDATE_ERROR="" stand_ins $case
run
[ $status -eq 0 ] || fail "exit status $status"
[ "$(calls apt-get)" -eq 0 ] || fail "apt-get called on a machine that has every package: $(cat "$log")"
[ ! -s "$work/$case/out" ] || fail "said something: $(cat "$work/$case/out")"

case=missing_package
MISSING="valgrind" LIST_LOCKS=0 UPDATE_ERROR="" stand_ins $case
run
[ $status -eq 0 ] || fail "exit status $status: $(cat "$work/$case/err")"
[ "$(calls '^apt-get -o DPkg::Lock::Timeout=300 update')" -eq 1 ] || fail "update without the lock wait: $(cat "$log")"
grep -q '^apt-get -o DPkg::Lock::Timeout=300 install .* valgrind$' "$log" ||
    fail "install without the lock wait or the package: $(cat "$log")"
grep -q 'czekam do 5 minut na zwolnienie jego blokady apt/dpkg; jeśli się nie doczekam' "$work/$case/out" ||
    fail "no word on the wait: $(cat "$work/$case/out")"
[ "$(calls sleep)" -eq 0 ] || fail "slept with the lists free"

case=lists_locked_a_while
MISSING="valgrind" LIST_LOCKS=2 UPDATE_ERROR="" stand_ins $case
run
[ $status -eq 0 ] || fail "exit status $status: $(cat "$work/$case/err")"
[ "$(calls ' update')" -eq 3 ] || fail "update not tried again until the lock was free: $(cat "$log")"
[ "$(calls '^sleep 5$')" -eq 2 ] || fail "did not wait between the tries: $(cat "$log")"
[ "$(calls ' install ')" -eq 1 ] || fail "did not install once the lists were free: $(cat "$log")"

case=lists_locked_for_good
MISSING="valgrind" LIST_LOCKS=always UPDATE_ERROR="" stand_ins $case
run
[ $status -ne 0 ] || fail "succeeded without the package lists"
[ "$(calls ' update')" -eq 61 ] || fail "update tried $(calls ' update') times instead of for 300 seconds"
[ "$(calls ' install ')" -eq 0 ] || fail "installed without the package lists"
grep -q 'lists/lock' "$work/$case/err" || fail "apt's error not shown: $(cat "$work/$case/err")"

case=update_fails_otherwise
MISSING="valgrind" LIST_LOCKS=0 UPDATE_ERROR=yes stand_ins $case
run
[ $status -ne 0 ] || fail "succeeded without the package lists"
[ "$(calls ' update')" -eq 1 ] || fail "update tried again after a failure that is no lock: $(cat "$log")"
[ "$(calls sleep)" -eq 0 ] || fail "waited after a failure that is no lock"
grep -q 'Failed to fetch' "$work/$case/err" || fail "apt's error not shown: $(cat "$work/$case/err")"

[ $failures -eq 0 ] && echo "install-deps: every case passed"
exit $((failures != 0))
