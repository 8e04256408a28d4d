#!/usr/bin/env bash
# Formats the C++ sources of src/, tests/, bench/, fuzz/ and tools/ in place
# with clang-format 14 (the .clang-format files in the tree give the format).
#   tools/format.sh            format every file
#   tools/format.sh --check    change nothing; list the files whose format
#                              differs and exit with status 1 if there is one
# $CLANG_FORMAT names another clang-format 14 program.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) echo "usage: tools/format.sh [--check]" >&2; exit 2 ;;
esac

# Other versions break lines differently, so only 14 may judge the tree.
tool=${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format || true)}
if [ -z "$tool" ]; then
  echo "tools/format.sh: clang-format is not installed (tools/setup.sh installs it)" >&2
  exit 2
fi
version=$("$tool" --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
if [ "$version" != 14 ]; then
  echo "tools/format.sh: $tool is version ${version:-unknown}; the format is clang-format 14's" >&2
  exit 2
fi

folders=(src tests bench fuzz tools)
# Data tables, one long entry a line: kept as written.
excluded=(
  src/console/cvar_table.cpp
  src/resources/deh_tables.cpp
)

list_sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard -- "${folders[@]}"
  else
    find "${folders[@]}" -type f
  fi | grep -E '\.(c|cc|cpp|h|hpp|inc)$' | grep -vxF -f <(printf '%s\n' "${excluded[@]}") | sort -u |
    while read -r file; do [ -f "$file" ] && echo "$file"; done
}

jobs=${YRVO_JOBS:-$(nproc)}
if [ "$check" -eq 0 ]; then
  list_sources | xargs -r -d '\n' -n 16 -P "$jobs" "$tool" -i
  exit 0
fi

# clang-format reports the first place in each file that differs.
set +e
report=$(list_sources | xargs -r -d '\n' -n 32 -P "$jobs" "$tool" --dry-run -Werror --ferror-limit=1 2>&1)
status=$?
set -e
unformatted=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$report" | sort -u)
if [ -n "$unformatted" ]; then
  echo "These files are not in the tree's format (tools/format.sh formats them):" >&2
  sed 's/^/  /' <<<"$unformatted" >&2
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "$report" >&2
  exit 2
fi
