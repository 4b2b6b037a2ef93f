#!/usr/bin/env bash
# Debian's cpp-httplib package ships the library split into a header and a Linux shared library;
# the Windows host compiles the whole single header instead. This takes it from Debian's own
# source package (same version, with Debian's patches applied) into build-deps/ of the checkout.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target="$root/build-deps/cpp-httplib"
[[ -f "$target/httplib.h" ]] && exit 0

work="$root/build-deps/apt"
mkdir -p "$work/lists/partial" "$work/download"
echo "deb-src http://deb.debian.org/debian bookworm main" > "$work/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$work/sources.list" -o "Dir::Etc::SourceParts=/nonexistent"
             -o "Dir::State::Lists=$work/lists" -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
apt-get "${apt_options[@]}" update -q >/dev/null
version=$(dpkg-query -W -f='${Version}' libcpp-httplib-dev 2>/dev/null || true)
(cd "$work/download" && apt-get "${apt_options[@]}" source --download-only -q "cpp-httplib${version:+=$version}" >/dev/null)

rm -rf "$work/unpack" && mkdir -p "$work/unpack"
tar -xf "$work"/download/cpp-httplib_*.orig.tar.* -C "$work/unpack"
source_dir=$(find "$work/unpack" -mindepth 1 -maxdepth 1 -type d | head -n 1)
tar -xf "$work"/download/cpp-httplib_*.debian.tar.* -C "$source_dir"
if [[ -f "$source_dir/debian/patches/series" ]]; then
  while read -r patch; do
    [[ -z "$patch" || "$patch" == \#* ]] && continue
    patch -d "$source_dir" -p1 -s < "$source_dir/debian/patches/$patch"
  done < "$source_dir/debian/patches/series"
fi
mkdir -p "$target"
cp "$source_dir/httplib.h" "$target/httplib.h"
rm -rf "$work"
echo "fetched cpp-httplib source into $target"
