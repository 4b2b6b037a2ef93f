#!/usr/bin/env bash
# Debian's cpp-httplib package ships the library split into a header and a Linux shared library;
# the Windows host compiles the whole single header instead. This takes it from Debian's own
# source package (same version, with Debian's patches applied) into build-deps/ of the checkout.
# The package sources are the machine's own apt sources (so a mirror, a proxy or a newer release
# keeps working), each binary source ("deb") read as its source-package twin ("deb-src").
#   --print-sources   only print the derived source list (APT_ETC_DIR names another /etc/apt)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target="$root/build-deps/cpp-httplib"
apt_etc="${APT_ETC_DIR:-/etc/apt}"

# Writes the deb-src twins of every configured source into the folder $1: one-line entries into
# sources.list, deb822 stanzas into sources.list.d/*.sources. Options such as signed-by stay.
derive_sources() {
  local out=$1 file
  mkdir -p "$out/sources.list.d"
  : > "$out/sources.list"
  for file in "$apt_etc/sources.list" "$apt_etc"/sources.list.d/*.list; do
    [[ -f "$file" ]] || continue
    sed -n -E 's/^[[:space:]]*deb([[:space:]])/deb-src\1/p' "$file" >> "$out/sources.list"
  done
  for file in "$apt_etc"/sources.list.d/*.sources; do
    [[ -f "$file" ]] || continue
    # Paragraph mode: keep the stanzas whose Types include deb, with Types set to deb-src.
    perl -00 -ne 'if (/^Types:.*\bdeb\b(?!-)/mi) { s/^Types:.*$/Types: deb-src/mi; s/\n*\z/\n\n/; print }' \
      "$file" > "$out/sources.list.d/$(basename "$file")"
  done
}

if [[ "${1-}" == "--print-sources" ]]; then
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  derive_sources "$scratch"
  cat "$scratch/sources.list" "$scratch"/sources.list.d/*.sources 2>/dev/null || true
  exit 0
fi

[[ -f "$target/httplib.h" ]] && exit 0

work="$root/build-deps/apt"
rm -rf "$work"
mkdir -p "$work/lists/partial" "$work/download"
derive_sources "$work/etc"
apt_options=(-o "Dir::Etc::SourceList=$work/etc/sources.list" -o "Dir::Etc::SourceParts=$work/etc/sources.list.d"
             -o "Dir::State::Lists=$work/lists" -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
# A configured source without source packages (a vendor's binary-only archive) fails its own
# index; the download below says clearly if no source offers the package.
apt-get "${apt_options[@]}" update -q >/dev/null 2>&1 || echo "fetch-httplib-source: some apt sources offer no source packages" >&2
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
