#!/usr/bin/env bash
# Runs shellcheck at warning level over every shell script of the source tree: the files git
# knows there (tracked or new, not ignored), or in a tree without git every file outside the
# build folders; a script is a *.sh file or one whose first line names sh or bash.
#   tests/shellcheck.sh SOURCE_DIR
set -euo pipefail
[ $# -eq 1 ] || {
    echo "usage: $0 SOURCE_DIR" >&2
    exit 2
}
src=$1
. "$(dirname "${BASH_SOURCE[0]}")/require-tools.sh"
require_tools shellcheck.sh shellcheck:shellcheck

cd "$src"
if [ -e .git ] && command -v git >/dev/null; then
    files() { git ls-files -z --cached --others --exclude-standard; }
else
    files() { find . \( -path './build*' -o -path ./.git -o -path ./.cache \) -prune -o -type f -print0; }
fi
scripts=()
while IFS= read -r -d '' file; do
    [ -f "$file" ] || continue
    case $file in
    *.sh) scripts+=("$file") ;;
    *) head -n 1 "$file" | grep -Eq '^#!.*[/ ](ba)?sh( |$)' && scripts+=("$file") ;;
    esac
done < <(files | sort -zu)
[ ${#scripts[@]} -gt 0 ] || { echo "FAIL: no shell script found in $src" >&2; exit 1; }
shellcheck -S warning "${scripts[@]}"
echo "PASS: shellcheck finds nothing at warning level in the ${#scripts[@]} shell scripts of $src"
