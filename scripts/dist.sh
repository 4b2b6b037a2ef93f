#!/usr/bin/env bash
# Builds the release archives into dist/ from the built hosts (make dist builds them first):
#   Quorvel-<version>-windows-x64.zip   Quorvel.exe and a short read-me
#   quorvel-<version>-linux-x64.tar.gz  the Linux host, its .desktop file and its icon
#   SHA256SUMS                          the sums of both, as sha256sum -c reads them
# Each archive holds one folder named like it. File times and owners are fixed, so the same build
# gives the same archives.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build}
build_win=${BUILD_WIN:-build-win}
version=$(sed -n 's/.*kProductVersion = "\([0-9.]*\)".*/\1/p' "$root/host/version.h")
[[ -n "$version" ]] || { echo "dist: no version in host/version.h" >&2; exit 1; }
windows="Quorvel-$version-windows-x64"
linux="quorvel-$version-linux-x64"
for file in "$root/$build/quorvel" "$root/$build_win/Quorvel.exe"; do
  [[ -f "$file" ]] || { echo "dist: $file is missing; build it first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/$windows" "$work/$linux" "$root/dist"
install -m 0755 "$root/$build_win/Quorvel.exe" "$work/$windows/Quorvel.exe"
sed "s/@VERSION@/$version/g" "$root/resources/dist/README-windows.txt" > "$work/$windows/README.txt"
install -m 0755 "$root/$build/quorvel" "$work/$linux/quorvel"
install -m 0644 "$root/resources/dist/quorvel.desktop" "$work/$linux/quorvel.desktop"
install -m 0644 "$root/web/static/icon.svg" "$work/$linux/quorvel.svg"
chmod 0755 "$work/$windows" "$work/$linux"
touch -d '2026-01-01 00:00:00 UTC' "$work/$windows" "$work/$windows"/* "$work/$linux" "$work/$linux"/*

cd "$work"
rm -f "$root/dist/$windows.zip" "$root/dist/$linux.tar.gz"
TZ=UTC zip -q -X -r "$root/dist/$windows.zip" "$windows"
tar --sort=name --owner=0 --group=0 --numeric-owner -cf - "$linux" | gzip -n > "$root/dist/$linux.tar.gz"
cd "$root/dist"
sha256sum "$windows.zip" "$linux.tar.gz" > SHA256SUMS
echo "dist: $(tr '\n' ' ' < SHA256SUMS)"
