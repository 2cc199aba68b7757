# shellcheck shell=bash
# Sourced by the session scripts.
# require_tools WHO TOOL:PACKAGE...: stops with status 1, naming WHO, at the first tool that is
# not on PATH, and the Debian package that has it.
require_tools() {
    local who=$1 tool
    shift
    for tool in "$@"; do
        command -v "${tool%%:*}" >/dev/null ||
            { echo "$who: ${tool%%:*} is missing (Debian package ${tool#*:})" >&2; exit 1; }
    done
}
