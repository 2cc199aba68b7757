# shellcheck shell=bash
# Sourced by the measuring scripts, which keep each program's runs in $work/NAME, one line of
# KEY=VALUE fields a run, and what it wrote on stderr in $work/NAME.err.

# stats FILE KEY: prints median min max of field KEY over the runs in FILE, or "- - -" for none.
stats() {
    local file=$1 key=$2
    [ -s "$file" ] || { echo "- - -"; return; }
    tr ' ' '\n' <"$file" | sed -n "s/^$key=//p" | sort -g |
        awk '{ v[NR] = $1 }
             END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                   print m, v[1], v[NR] }'
}

# show_stderr DIR NAME...: prints on stderr what each program said there (DIR/NAME.err), once a
# line, with how often.
show_stderr() {
    local dir=$1 name
    shift
    for name in "$@"; do
        [ -s "$dir/$name.err" ] || continue
        echo "$name stderr:" >&2
        sort "$dir/$name.err" | uniq -c | sort -rn | sed 's/^/  /' >&2
    done
}
