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

if [ -n "$missing" ]; then
    echo "Instalacja pakietów:$missing"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

# The tests also run as on a Polish desktop, which needs the Polish locale.
if ! locale -a 2>/dev/null | grep -qi '^pl_PL\.utf-\?8$'; then
    echo "Generowanie ustawień regionalnych pl_PL.UTF-8"
    $SUDO sed -i 's/^# *\(pl_PL\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^pl_PL\.UTF-8 UTF-8' /etc/locale.gen || echo 'pl_PL.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    $SUDO locale-gen
fi
