#!/usr/bin/env bash
# Makes the Wine prefix that the Windows tests share ($WINEPREFIX), once, and keeps it to itself:
# Wine links the profile's Desktop, Documents and the like to the Linux home, so shortcuts the host
# makes under Wine would land there; those links become plain folders inside the prefix.
set -euo pipefail
prefix=${WINEPREFIX:?set WINEPREFIX}
if [[ ! -f "$prefix/system.reg" ]]; then
  echo "wine-prefix: making $prefix (once)"
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w
fi
profile="$prefix/drive_c/users/$(id -un)"
[[ -d "$profile" ]] || { echo "wine-prefix: no profile folder $profile" >&2; exit 1; }
while IFS= read -r -d '' link; do
  case "$(readlink -f "$link")" in
    "$(readlink -f "$prefix")"/*) ;;
    *) rm "$link" && mkdir "$link" ;;
  esac
done < <(find "$profile" -maxdepth 5 -type l -print0)
