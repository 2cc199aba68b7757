# shellcheck shell=bash
# Sourced by the scripts that take the machine's archives from its apt sources.

# apt_deb_entries FUNCTION [DIR]: calls FUNCTION URIS SUITES COMPONENTS OPTIONS for each enabled
# deb entry of the apt sources in DIR (default /etc/apt): sources.list, then the *.list and
# *.sources files of sources.list.d in turn. URIS, SUITES and COMPONENTS are space-separated;
# OPTIONS are the entry's other fields as deb822 lines, each ending in a newline (a one-line
# entry's [options] as the fields they stand for). deb-src entries, comments and deb822 stanzas
# with Enabled: no are left out.
apt_deb_entries() {
    local callback=$1 dir=${2:-/etc/apt} file
    for file in "$dir/sources.list" "$dir"/sources.list.d/*; do
        [ -f "$file" ] || continue
        case $file in
        *.list) apt_list_entries "$callback" <"$file" ;;
        *.sources) apt_deb822_entries "$callback" <"$file" ;;
        esac
    done
}

# apt_words TEXT: TEXT's words, one space between them.
apt_words() {
    local -a words
    read -r -a words <<<"$1"
    printf '%s' "${words[*]}"
}

# apt_list_entries FUNCTION: the deb entries of a one-line sources list on standard input:
#   deb [OPTION=VALUE...] URI SUITE [COMPONENT...]   a word that starts with # starts a comment
apt_list_entries() {
    local callback=$1 line i options word
    local -a words
    while IFS= read -r line || [ -n "$line" ]; do
        read -r -a words <<<"$line"
        for i in "${!words[@]}"; do
            [[ ${words[i]} != '#'* ]] || { words=("${words[@]:0:i}"); break; }
        done
        [ "${#words[@]}" -ge 3 ] && [ "${words[0]}" = deb ] || continue
        words=("${words[@]:1}")
        options=''
        if [[ ${words[0]} == '['* ]]; then
            words[0]=${words[0]#\[}
            while [ "${#words[@]}" -gt 0 ]; do
                word=${words[0]}
                words=("${words[@]:1}")
                [[ ${word%]} != *=* ]] || options+=$(apt_option_field "${word%]}")$'\n'
                [[ $word != *']' ]] || break
            done
        fi
        [ "${#words[@]}" -ge 2 ] || continue
        "$callback" "${words[0]}" "${words[1]}" "$(apt_words "${words[*]:2}")" "$options"
    done
}

# apt_option_field OPTION=VALUE: the deb822 field of a one-line entry's option. arch, lang and
# target are Architectures, Languages and Targets, the others the option's name; OPTION+= and
# OPTION-= are the field's -Add and -Remove; a comma-separated list is a space-separated one.
apt_option_field() {
    local name=${1%%=*} value=${1#*=} suffix='' part field=''
    case $name in
    *+) name=${name%+} suffix=-Add ;;
    *-) name=${name%-} suffix=-Remove ;;
    esac
    case ${name,,} in
    arch) field=Architectures ;;
    lang) field=Languages ;;
    target) field=Targets ;;
    *)
        local -a parts
        IFS=- read -r -a parts <<<"${name,,}"
        for part in "${parts[@]}"; do field+=${field:+-}${part^}; done
        ;;
    esac
    printf '%s%s: %s' "$field" "$suffix" "${value//,/ }"
}

# apt_deb822_entries FUNCTION: the deb entries of a deb822 .sources file on standard input: its
# stanzas, blank lines between them; a line that starts with # is a comment, one that starts
# with a blank continues the field above it.
apt_deb822_entries() {
    local callback=$1 line name field='' types='' uris='' suites='' components='' options=''
    local enabled=yes done=0
    until [ "$done" -eq 1 ]; do
        IFS= read -r line || [ -n "$line" ] || { done=1; line=''; }
        case $line in
        '#'*) continue ;;
        *[![:space:]]*) ;;
        *)
            # apt's words for false.
            case ${enabled,,} in no | false | off | without | disable) enabled=no ;; esac
            if [[ " $(apt_words "$types") " == *' deb '* && -n $uris && -n $suites && $enabled != no ]]; then
                "$callback" "$(apt_words "$uris")" "$(apt_words "$suites")" \
                    "$(apt_words "$components")" "$options"
            fi
            field='' types='' uris='' suites='' components='' options='' enabled=yes
            continue
            ;;
        esac
        if [[ $line == [[:space:]]* ]]; then
            name=$field
        elif [[ $line != *:* ]]; then
            continue
        else
            name=${line%%:*}
            field=${name,,}
        fi
        case $field in
        types) types+=" ${line#"$name":}" ;;
        uris) uris+=" ${line#"$name":}" ;;
        suites) suites+=" ${line#"$name":}" ;;
        components) components+=" ${line#"$name":}" ;;
        enabled) enabled=$(apt_words "${line#"$name":}") ;;
        '') ;;
        *) options+=$line$'\n' ;;
        esac
    done
}
