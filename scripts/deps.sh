#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the programs need, only when one is missing.
# --fuzz adds the compiler and runtime scripts/fuzz.sh builds with.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config python3 libgtest-dev libgmock-dev libsqlite3-dev sqlite3
  zlib1g-dev libminizip-dev libicu-dev icu-devtools libonig-dev libxml2-dev libgumbo-dev libfontconfig-dev
  libfreetype-dev libharfbuzz-dev libcairo2-dev libpng-dev libjpeg62-turbo-dev libgif-dev libgtk-3-dev
  libcurl4-openssl-dev ca-certificates fonts-ipafont-mincho fonts-ipafont-gothic fonts-ipaexfont fonts-noto-cjk
  fonts-noto-color-emoji fonts-dejavu-core xdg-utils xvfb xauth xdotool openbox x11-utils imagemagick zip unzip poppler-utils
)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "deps.sh: installing ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
