#!/usr/bin/env bash
# Regenerates quorvel.ico from the client's icon.svg: 16, 24, 32, 48, 64, 128 and 256 px images,
# 32 bits per pixel, stored as PNG entries (Debian packages: librsvg2-bin, python3).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" -f png -o "$work/$size.png" "$here/../web/static/icon.svg"
done
python3 - "$work" "$here/quorvel.ico" <<'PY'
import struct, sys
work, target = sys.argv[1], sys.argv[2]
sizes = [16, 24, 32, 48, 64, 128, 256]
images = [open(f"{work}/{s}.png", "rb").read() for s in sizes]
header = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
entries = b""
for size, data in zip(sizes, images):
    side = 0 if size == 256 else size  # 0 means 256 in an icon directory
    entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
open(target, "wb").write(header + entries + b"".join(images))
PY
echo "wrote $here/quorvel.ico"
