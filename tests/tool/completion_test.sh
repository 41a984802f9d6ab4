#!/usr/bin/env bash
# Runs morapack-tool's bash completion function as bash runs it at a Tab: the words of
# the line in COMP_WORDS, the cursor in the last one, and looks at COMPREPLY. Member
# names come from a small archive made by the tool itself, with blanks, quotes and
# non-ASCII in them.
#
# usage: completion_test.sh MORAPACK_TOOL COMPLETION_SCRIPT
set -uo pipefail

tool=$1
script=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/morapack-completion-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The tool's settings and staging folder lie outside the folder whose files are completed.
export MORAPACK_HOME=$work/home
mkdir -p "$work/run"

bash_completion=/usr/share/bash-completion/bash_completion
[ -r "$bash_completion" ] || { echo "FAIL: $bash_completion missing (package bash-completion)"; exit 1; }
# shellcheck disable=SC1090
source "$bash_completion"
# shellcheck disable=SC1090
source "$script"
[ "$(complete -p morapack-tool 2>/dev/null)" = "complete -F _morapack_tool morapack-tool" ] ||
    { echo "FAIL: the script does not register _morapack_tool for morapack-tool"; exit 1; }

cd "$work/run" || exit 1
mkdir -p files sub
for name in "a b.bmp" "it's.bmp" 'say "hi".bmp' "テクスチャ.bmp" "tex.bmp" "tex2.bmp"; do
    printf 'bytes of %s' "$name" >"files/$name"
done
"$tool" create x.tbl files/* >/dev/null || { echo "FAIL: cannot make the archive"; exit 1; }
"$tool" create --codes 0x5 0x6 masked.tbl "files/tex.bmp" >/dev/null || { echo "FAIL: cannot make masked.tbl"; exit 1; }
touch notes.txt

failures=0
# check EXPECTED WORD...: completes the last WORD of the line; EXPECTED is the
# sorted replies joined with "|". The line is the words joined by blanks, or $typed
# when that is set (bash splits words at "=" too: "--format=j" is three words).
check() {
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${typed:-$*}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _morapack_tool
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd '|')
    if [ "$got" != "$expected" ]; then
        printf 'FAIL: %s\n  expected: %s\n  got:      %s\n' "$*" "$expected" "$got"
        failures=$((failures + 1))
    fi
}

T=$tool
# Commands and options.
check "add|create|delete|extract|list|rename|verify" "$T" ""
check "extract" "$T" ex
check "--|--codes|--csv|--format=|--help|--lang=|--quiet|--version" "$T" list x.tbl --
check "--|--codes|--directory|--files-from|--help|--lang=|--overwrite|--quiet|--to-stdout|--verbose|--version|-C|-O|-T|-q|-v" "$T" extract x.tbl -
check "--no-replace" "$T" add x.tbl --no
check "--|--codes|--files-from|--help|--lang=|--no-replace|--quiet|--verbose|--version|-T|-q|-v" "$T" add x.tbl -
check "--|--codes|--files-from|--help|--lang=|--quiet|--verbose|--version|-T|-q|-v" "$T" delete x.tbl -
check "--verbose|--version" "$T" rename x.tbl --ver
check "--|--codes|--help|--lang=|--quiet|--version" "$T" verify x.tbl --
check "--version" "$T" --vers
# The values of --format, before and after "=" (one word, or three as bash splits it).
check "csv|json|tsv" "$T" list x.tbl --format ""
check "json" "$T" list x.tbl --format=j
# The languages of --lang.
check "en|ja" "$T" --lang ""
check "ja" "$T" list x.tbl --lang=j
check "x.tbl" "$T" --lang en list x
typed="$T list x.tbl --format=j" check "json" "$T" list x.tbl --format = j
check "x.tbl" "$T" list --format json x
# Table files (folders, to go into), files to add, folders for -C.
check "files|masked.tbl|sub|x.tbl" "$T" list ""
check "x.tbl" "$T" --codes 1 2 verify x
check "files/a b.bmp|files/it's.bmp|files/say \"hi\".bmp|files/tex.bmp|files/tex2.bmp|files/テクスチャ.bmp" "$T" add x.tbl files/
check "files|sub" "$T" extract x.tbl -C ""
check "files|sub" "$T" extract x.tbl -vC ""
check "" "$T" --codes 1 ""
# The lists of -T are files of any name; the words after one are still the command's.
check "files|masked.pp|masked.tbl|notes.txt|sub|x.pp|x.tbl" "$T" add x.tbl -T ""
check "notes.txt" "$T" extract x.tbl --files-from no
check "notes.txt" "$T" delete x.tbl --files-from=no
check "notes.txt" "$T" extract -vT no
check "tex.bmp|tex2.bmp" "$T" extract -T notes.txt x.tbl te
check "tex.bmp|tex2.bmp" "$T" delete x.tbl -vT notes.txt te
# Member names, read from the table through the tool, as typed with or without quotes.
check "a b.bmp|it's.bmp|say \"hi\".bmp|tex.bmp|tex2.bmp|テクスチャ.bmp" "$T" extract x.tbl ""
check "tex.bmp|tex2.bmp" "$T" delete x.tbl te
check "a b.bmp" "$T" extract x.tbl 'a\ '
check "a b.bmp" "$T" extract x.tbl "'a b"
check "say \"hi\".bmp" "$T" delete x.tbl '"say \"'
check "it's.bmp" "$T" extract x.tbl "it\\'"
check "テクスチャ.bmp" "$T" extract -C sub x.tbl テ
check "tex.bmp|tex2.bmp" "$T" rename x.tbl tex
check "" "$T" rename x.tbl tex.bmp ""
check "" "$T" list x.tbl ""
check "" "$T" extract missing.tbl ""
# A masked table lists only with its codes, from the command line as the tool reads them.
check "" "$T" extract masked.tbl ""
check "tex.bmp" "$T" --codes 5 0x6 extract masked.tbl ""
check "tex.bmp" "$T" extract --codes 0x5 6 masked.tbl t

if [ "$failures" -gt 0 ]; then
    echo "$failures completion case(s) failed"
    exit 1
fi
echo "morapack-tool completion: all cases pass"
