#!/usr/bin/env bash
# appstream_check.sh validate FILE | validate-tree PREFIX: AppStream's strict validation, where
# every error, warning and remark fails but one: the metadata names its developer both ways,
# `developer_name` for AppStream before 1.0 and a `developer` block for 1.0 on, and each version
# remarks on the form it does not read.
set -uo pipefail
out=$(appstreamcli "$1" --no-net --strict "$2" 2>&1)
rc=$?
printf '%s\n' "$out" >&2
[ $rc -eq 0 ] && exit 0
remarks=$(printf '%s\n' "$out" | grep -E '^ *[EWI]: ')
others=$(printf '%s\n' "$remarks" |
    grep -v -E '^ *I: [^ ]+ (developer-name-tag-deprecated|unknown-tag developer)$')
[ -n "$remarks" ] && [ -z "$others" ] && exit 0
exit 1
