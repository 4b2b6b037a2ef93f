#!/usr/bin/env bash
# Installs what a part of the build or the tests needs, and nothing that is already there.
# Usage: scripts/setup.sh [--print] GROUP...   with GROUP one of: build, run, host-tests, win, node, browser, sync, dist
#   build       compiler (with ccache), CMake and the host's libraries (Debian packages)
#   run         what the app uses on this desktop (make run): Debian's Chromium when no browser the
#               host looks for is installed, the colour emoji font the window draws its icons with,
#               and notify-send for reminders
#   host-tests  what the host tests start: an X server (window focus) and xdg-user-dir (desktop entries)
#   win         the mingw-w64 cross-compiler, Wine, and cpp-httplib's full source for the Windows host
#   node        Node.js and the npm packages of package-lock.json
#   browser     Debian's Chromium, an X server, the colour emoji font, and what the key tests press keys with
#   sync        Debian's Syncthing, the folder-sync engine the sync end-to-end tests run two of
#   dist        zip and unzip for the Windows release archive and its test
# --print names the missing packages, one a line, and installs nothing.
# Only shell built-ins, dpkg-query and apt-get are used, so the choice depends on nothing else.
set -euo pipefail
here=.
[[ "$0" == */* ]] && here=${0%/*}
root=$(cd "$here/.." && pwd)

print_only=false
if [[ "${1-}" == --print ]]; then print_only=true; shift; fi

declare -A packages=(
  [build]="ccache cmake g++ make pkg-config libcpp-httplib-dev nlohmann-json3-dev libssl-dev googletest libgtest-dev libx11-dev ca-certificates"
  [run]="fonts-noto-color-emoji libnotify-bin"
  [host-tests]="xvfb xauth xdg-user-dirs"
  [win]="ccache mingw-w64 wine wine64 googletest nlohmann-json3-dev xz-utils patch"
  [node]="nodejs"
  [browser]="chromium xvfb xauth x11-utils x11-xkb-utils libxtst6 python3 fonts-noto-color-emoji"
  [sync]="syncthing"
  [dist]="zip unzip"
)

installed() {
  local status
  status=$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null) || return 1
  [[ "$status" == *"install ok installed"* ]]
}

# The browsers the Linux host looks for (QUORVEL_BROWSER first), as names on PATH or paths.
browser_present() {
  local candidate
  for candidate in ${QUORVEL_BROWSER:+"$QUORVEL_BROWSER"} chromium chromium-browser google-chrome google-chrome-stable microsoft-edge; do
    if [[ "$candidate" == */* ]]; then
      [[ -f "$candidate" && -x "$candidate" ]] && return 0
    elif command -v "$candidate" >/dev/null; then
      return 0
    fi
  done
  return 1
}

missing=()
for group in "$@"; do
  [[ -n "${packages[$group]+x}" ]] || { echo "setup: unknown group $group" >&2; exit 2; }
  wanted=${packages[$group]}
  if [[ "$group" == run ]] && ! browser_present; then wanted="chromium $wanted"; fi
  for package in $wanted; do
    [[ " ${missing[*]-} " == *" $package "* ]] && continue
    installed "$package" || missing+=("$package")
  done
done
# Node may come from another source than Debian's package; a working node and npm are enough.
if [[ " ${missing[*]-} " == *" nodejs "* ]] && command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs}")
fi
if [[ " $* " == *" node "* ]] && ! command -v npm >/dev/null; then missing+=(npm); fi
missing=(${missing[@]+"${missing[@]}"})

if $print_only; then
  ((${#missing[@]})) && printf '%s\n' "${missing[@]}"
  exit 0
fi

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
