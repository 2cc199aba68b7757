#!/usr/bin/env bash
# install_tree.sh BUILD PREFIX ID SIZE...: installs the build tree into an emptied PREFIX and
# checks what landed there with check_tree.sh.
set -uo pipefail
build=$1 prefix=$2
shift 2
rm -rf "$prefix"
"${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install" >&2; exit 1; }
exec "$(dirname "$0")/check_tree.sh" "$prefix" "$@"
