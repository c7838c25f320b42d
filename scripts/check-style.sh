#!/usr/bin/env bash
# House style of the project's own C++ sources, checked by `make test`:
#  - every file is formatted as the root .clang-format says (clang-format's dry run);
#  - data members are plain lowerCamelCase: no `m_` prefix and no trailing underscore
#    (scripts/check-names.pl; fields of published Windows structures keep their names and have neither).
# Exits non-zero and names the files when either rule is broken.
set -u
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.cc' | grep -v '^third_party/')
if [ ${#sources[@]} -eq 0 ]; then
  echo "check-style: no sources found" >&2
  exit 1
fi

status=0
if ! command -v clang-format > /dev/null; then
  echo "check-style: clang-format is not installed (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
# One clang-format per file, eight at a time; a file it would change is printed.
mapfile -t unformatted < <(printf '%s\0' "${sources[@]}" |
  xargs -0 -P 8 -I{} sh -c '[ ! -f "$1" ] || clang-format --dry-run --Werror "$1" > /dev/null 2>&1 || echo "$1"' _ {} | sort)
if [ ${#unformatted[@]} -ne 0 ]; then
  echo "check-style: not formatted (run clang-format -i on them):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  status=1
fi

if ! perl scripts/check-names.pl "${sources[@]}"; then
  status=1
fi

[ $status -eq 0 ] && echo "check-style: ${#sources[@]} files formatted and named as the house style says"
exit $status
