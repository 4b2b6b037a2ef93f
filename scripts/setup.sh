#!/usr/bin/env bash
# Installs what a part of the build or the tests needs, and nothing that is already there.
# Usage: scripts/setup.sh GROUP...   with GROUP one of: build, win, node, browser, dist
#   build    compiler (with ccache), CMake and the host's libraries (Debian packages), and the colour emoji font
#            the app window draws its icons with (make run)
#   win      the mingw-w64 cross-compiler, Wine, and cpp-httplib's full source for the Windows host
#   node     Node.js and the npm packages of package-lock.json
#   browser  Debian's Chromium, an X server, the colour emoji font, and what the key tests press keys with
#   dist     zip and unzip for the Windows release archive and its test
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

declare -A packages=(
  [build]="ccache cmake g++ make pkg-config libcpp-httplib-dev nlohmann-json3-dev libssl-dev googletest libgtest-dev libx11-dev ca-certificates fonts-noto-color-emoji"
  [win]="ccache mingw-w64 wine wine64 googletest nlohmann-json3-dev xz-utils patch"
  [node]="nodejs"
  [browser]="chromium xvfb xauth x11-utils x11-xkb-utils libxtst6 python3 fonts-noto-color-emoji"
  [dist]="zip unzip"
)

missing=()
for group in "$@"; do
  [[ -n "${packages[$group]+x}" ]] || { echo "setup: unknown group $group" >&2; exit 2; }
  for package in ${packages[$group]}; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
done
# Node may come from another source than Debian's package; a working node and npm are enough.
if [[ " ${missing[*]-} " == *" nodejs "* ]] && command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs}")
fi
if [[ " $* " == *" node "* ]] && ! command -v npm >/dev/null; then missing+=(npm); fi
missing=(${missing[@]+"${missing[@]}"})

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q >/dev/null
  apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi

for group in "$@"; do
  case "$group" in
    node)
      # Reinstall only when the lock file changed since the last install.
      stamp="$root/node_modules/.package-lock.json"
      if [[ ! -f "$stamp" || "$root/package-lock.json" -nt "$stamp" ]]; then
        (cd "$root" && npm ci --no-audit --no-fund --loglevel=error)
      fi
      ;;
    win)
      "$root/scripts/fetch-httplib-source.sh"
      ;;
  esac
done
