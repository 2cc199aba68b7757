#!/usr/bin/env bash
# Feeds the apt sources reader of scripts/apt-sources.sh one sources file at a time, as a table of
# cases: a name, the file (its path under an apt folder of its own), its text, and the entries
# expected, one line each: URIS|SUITES|COMPONENTS|OPTIONS, the option lines joined by ';'.
set -euo pipefail
# shellcheck source=../scripts/apt-sources.sh
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/apt-sources.sh"

dir=$(mktemp -d "${TMPDIR:-/tmp}/apt-sources.XXXXXX")
trap 'rm -rf "$dir"' EXIT

key='Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg'
cases=(
    'deb822, a stanza with Enabled: no' sources.list.d/debian.sources \
    "Types: deb
URIs: http://deb.debian.org/debian
Suites: trixie trixie-updates
Components: main
$key

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: trixie-security
Components: main
Enabled: no
$key
" \
    "http://deb.debian.org/debian|trixie trixie-updates|main|$key;"

    'deb822, several URIs and Suites, continued, commented, any case' sources.list.d/a.sources \
    $'# the mirrors\ntypes: deb\nURIS:\thttp://a.example/debian  http://b.example/debian\n'$'# between the fields\nSuites: trixie\n trixie-updates\nComponents: main contrib\n' \
    'http://a.example/debian http://b.example/debian|trixie trixie-updates|main contrib|'

    'deb822, deb-src alone left out, deb beside deb-src kept' sources.list.d/a.sources \
    $'Types: deb-src\nURIs: http://a.example/debian\nSuites: trixie\nComponents: main\n\n\n'$'Types: deb-src deb\nURIs: http://b.example/debian\nSuites: trixie\nComponents: main' \
    'http://b.example/debian|trixie|main|'

    'deb822, Enabled: false and Enabled: yes' sources.list.d/a.sources \
    $'Types: deb\nURIs: http://a.example/debian\nSuites: trixie\nComponents: main\nEnabled: false\n'$'\nTypes: deb\nURIs: http://b.example/debian\nSuites: trixie\nComponents: main\nEnabled: yes\n' \
    'http://b.example/debian|trixie|main|'

    'deb822, a key written into Signed-By, its lines kept' sources.list.d/a.sources \
    $'Types: deb\nURIs: http://a.example/debian\nSuites: stable\nComponents: main\n'$'Architectures: amd64 arm64\nSigned-By:\n -----BEGIN PGP PUBLIC KEY BLOCK-----\n .\n mQINBF\n' \
    'http://a.example/debian|stable|main|Architectures: amd64 arm64;Signed-By:; -----BEGIN PGP PUBLIC KEY BLOCK-----; .; mQINBF;'

    'one-line, with options' sources.list \
    $'deb [arch=amd64 signed-by=/usr/share/keyrings/a.gpg] http://a.example/debian trixie main\n' \
    'http://a.example/debian|trixie|main|Architectures: amd64;Signed-By: /usr/share/keyrings/a.gpg;'

    'one-line, options spaced out, lists and -Add' sources.list.d/a.list \
    $'deb [ arch=amd64,i386 lang+=de check-valid-until=no ] http://a.example/debian sid main non-free\n' \
    'http://a.example/debian|sid|main non-free|Architectures: amd64 i386;Languages-Add: de;Check-Valid-Until: no;'

    'one-line, deb-src and comments left out, a flat archive' sources.list \
    $'# deb http://a.example/debian trixie main\ndeb-src http://a.example/debian trixie main\n'$'  deb http://b.example/debian trixie main # the main one\ndeb http://c.example/flat ./' \
    $'http://b.example/debian|trixie|main|\nhttp://c.example/flat|./||'

    'a file apt does not read' sources.list.d/a.list.disabled \
    $'deb http://a.example/debian trixie main\n' \
    ''
)

show() { printf '%s|%s|%s|%s\n' "$1" "$2" "$3" "${4//$'\n'/;}"; }
failed=0
for ((i = 0; i < ${#cases[@]}; i += 4)); do
    name=${cases[i]} file=${cases[i + 1]} text=${cases[i + 2]} want=${cases[i + 3]}
    rm -rf "${dir:?}/apt" && mkdir -p "$dir/apt/sources.list.d"
    printf '%s' "$text" >"$dir/apt/$file"
    got=$(apt_deb_entries show "$dir/apt")
    [ "$got" = "$want" ] && continue
    failed=1
    printf 'FAIL: %s\n  expected: %s\n  got:      %s\n' "$name" "${want//$'\n'/$'\n'            }" \
        "${got//$'\n'/$'\n'            }" >&2
done
[ "$failed" -eq 0 ] && echo "PASS: the apt sources read as apt reads them"
exit "$failed"
