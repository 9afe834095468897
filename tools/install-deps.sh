#!/bin/sh
# Installs the Debian packages that building, running and testing need.
# Packages already present are skipped, so a prepared machine makes no network call.
set -eu

packages="
build-essential cmake ninja-build pkg-config lld
qtbase5-dev qtbase5-dev-tools qtscript5-dev libqt5sql5-sqlite libqt5svg5
qttranslations5-l10n qttools5-dev-tools
libqrencode-dev libsqlite3-dev libicu-dev zlib1g-dev
sqlite3 xvfb xauth
python3 python3-aiosmtpd python3-lxml
poppler-utils zbar-tools qrencode python3-num2words libxml2-utils valgrind
mingw-w64 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
fontconfig fonts-dejavu-core fonts-liberation2
tzdata locales
"

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi

# Another package manager (automatic updates, a software centre) may hold apt's locks:
# apt-get waits for them this many seconds instead of failing at once.
lock_wait=300

apt_get() {
    # env passes the variable through sudo, which clears the environment.
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=$lock_wait "$@"
}

# apt-get update does not wait for the package lists' lock as install waits for dpkg's:
# it is tried again, within the same time, while its failure names that lock.
update_lists() {
    errors=$(mktemp)
    waited=0
    until apt_get update -qq 2>"$errors"; do
        if [ "$waited" -ge "$lock_wait" ] || ! grep -q 'lists/lock' "$errors"; then
            cat "$errors" >&2
            rm -f "$errors"
            return 1
        fi
        sleep 5
        waited=$((waited + 5))
    done
    cat "$errors" >&2
    rm -f "$errors"
}

if [ -n "$missing" ]; then
    echo "Instalacja pakietów:$missing"
    echo "Gdy inny program instaluje pakiety (np. automatyczne aktualizacje), czekam do $((lock_wait / 60)) minut" \
         "na zwolnienie jego blokady apt/dpkg; jeśli się nie doczekam, poczekaj, aż skończy, i uruchom polecenie ponownie."
    update_lists
    # shellcheck disable=SC2086 # one package name per word
    apt_get install -y -qq --no-install-recommends $missing
fi

# The tests also run as on a Polish desktop, which needs the Polish locale.
if ! locale -a 2>/dev/null | grep -qi '^pl_PL\.utf-\?8$'; then
    echo "Generowanie ustawień regionalnych pl_PL.UTF-8"
    $SUDO sed -i 's/^# *\(pl_PL\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^pl_PL\.UTF-8 UTF-8' /etc/locale.gen || echo 'pl_PL.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    $SUDO locale-gen
fi
