# shellcheck shell=bash
# Sourced by the session scripts: a desktop session's programs run with a UTF-8 locale, so where
# the caller's is not one, they get C.UTF-8, which every Debian system has.
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
    export LC_ALL=C.UTF-8
fi
