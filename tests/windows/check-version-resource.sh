#!/usr/bin/env bash
# The version resources of built programs, read back from the files: numbers
# and texts from the project's version, each file's own name and type.
#
#   check-version-resource.sh VERSION WINDRES FILE...
# VERSION is MAJOR.MINOR.PATCH; a FILE is a .dll (VFT_DLL) or .exe (VFT_APP).
set -euo pipefail
version=$1 windres=$2
shift 2
numbers="${version//./, }, 0"
failed=0

check() {
  local file=$1 name type rc line key fail=0
  name=$(basename "$file")
  case "$name" in
    *.dll) type=0x2 ;;
    *) type=0x1 ;;
  esac
  rc=$("$windres" -i "$file" -O rc 2>&1) || { echo "$name: no resources ($rc)"; return 1; }
  local expected=(
    "FILEVERSION $numbers"
    "PRODUCTVERSION $numbers"
    "FILETYPE $type"
    "VALUE \"FileVersion\", \"$version\""
    "VALUE \"ProductVersion\", \"$version\""
    "VALUE \"ProductName\", \"libzil\""
    "VALUE \"OriginalFilename\", \"$name\""
    "VALUE \"InternalName\", \"${name%.*}\""
    "VALUE \"Translation\", 0x409, 1200"
  )
  for line in "${expected[@]}"; do
    grep -qxF -- "$line" <<<"$(sed 's/^[[:space:]]*//' <<<"$rc")" || { echo "$name: no line '$line'"; fail=1; }
  done
  for key in FileDescription LegalCopyright CompanyName; do
    grep -qE "VALUE \"$key\", \"[^\"]+\"" <<<"$rc" || { echo "$name: no $key"; fail=1; }
  done
  if ((fail)); then
    printf '%s\n' "$rc"
    return 1
  fi
  echo "$name: version $version"
}

for f in "$@"; do check "$f" || failed=1; done
exit $failed
