# bash completion for morapack-tool                           -*- shell-script -*-
#
# Completes the commands, the options each command takes, table files (*.tbl), the
# files of -T, the formats of --format, the languages of --lang and, for extract,
# delete and rename, the names of the table's members, which it reads with
# `morapack-tool list` (so the settings file's mask codes, or the --codes of the
# command line, apply as they do for the command itself).

# The text of a word as the shell will pass it: backslashes, single and double quotes
# removed, a leading ~/ expanded. Nothing in the word is run (no eval).
_morapack_tool_unquote()
{
    local word=$1 text="" quote="" char i
    for ((i = 0; i < ${#word}; i++)); do
        char=${word:i:1}
        if [[ $quote == "'" ]]; then
            if [[ $char == "'" ]]; then quote=""; else text+=$char; fi
        elif [[ $quote == '"' ]]; then
            if [[ $char == '"' ]]; then
                quote=""
            elif [[ $char == '\' && $i -lt $((${#word} - 1)) && ${word:i+1:1} == [\"\\\$\`] ]]; then
                text+=${word:i+1:1}
                ((i++))
            else
                text+=$char
            fi
        elif [[ $char == "'" || $char == '"' ]]; then
            quote=$char
        elif [[ $char == '\' ]]; then
            ((i++))
            text+=${word:i:1}
        else
            text+=$char
        fi
    done
    [[ $text == "~/"* ]] && text=$HOME/${text:2}
    printf '%s' "$text"
}

_morapack_tool()
{
    local cur prev words cword
    _init_completion -n = || return

    local commands="list extract add delete rename verify create"
    local i word command="" table="" codes=() positional=0 ended=""
    # The words before the one being completed: options with their arguments, then
    # the command, the table and the command's arguments.
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        if [[ -z $ended && $word == -* && $word != - ]]; then
            case $word in
                --) ended=1 ;;
                # Also a bundle of short options that ends in -C or -T (-vT FILE).
                -C | --directory | -T | --files-from | --format | --lang | -[!-]*[CT]) ((i++)) ;;
                --codes)
                    codes=(--codes "$(_morapack_tool_unquote "${words[i + 1]}")" \
                        "$(_morapack_tool_unquote "${words[i + 2]}")")
                    ((i += 2))
                    ;;
            esac
            continue
        fi
        case $positional in
            0) command=$word ;;
            1) table=$(_morapack_tool_unquote "$word") ;;
        esac
        ((positional++))
    done

    # The arguments of options.
    case $prev in
        -C | --directory | -[!-]*C)
            _filedir -d
            return
            ;;
        -T | --files-from | -[!-]*T)
            _filedir
            return
            ;;
        --format)
            COMPREPLY=($(compgen -W "tsv csv json" -- "$cur"))
            return
            ;;
        --lang)
            COMPREPLY=($(compgen -W "ja en" -- "$cur"))
            return
            ;;
    esac
    if [[ ${words[cword - 1]} == --codes || ${words[cword - 2]} == --codes ]]; then
        return
    fi
    # A value after "=": bash replaces only the text after it.
    case $cur in
        --directory=*)
            cur=${cur#--directory=}
            _filedir -d
            return
            ;;
        --files-from=*)
            cur=${cur#--files-from=}
            _filedir
            return
            ;;
        --format=*)
            COMPREPLY=($(compgen -W "tsv csv json" -- "${cur#--format=}"))
            return
            ;;
        --lang=*)
            COMPREPLY=($(compgen -W "ja en" -- "${cur#--lang=}"))
            return
            ;;
    esac

    if [[ -z $ended && $cur == -* ]]; then
        local options="--codes --help --lang= --version -q --quiet --"
        case $command in
            list) options+=" --csv --format=" ;;
            extract) options+=" -C --directory --overwrite -O --to-stdout -T --files-from -v --verbose" ;;
            add) options+=" --no-replace -T --files-from -v --verbose" ;;
            create | delete) options+=" -T --files-from -v --verbose" ;;
            rename) options+=" -v --verbose" ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        # --format= and --lang= wait for their values, without a blank after them.
        [[ ${COMPREPLY[*]} == --format= || ${COMPREPLY[*]} == --lang= ]] && compopt -o nospace 2>/dev/null
        return
    fi

    case $positional in
        0)
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
            return
            ;;
        1)
            _filedir '@(tbl|TBL)'
            return
            ;;
    esac

    case $command in
        add | create)
            _filedir
            ;;
        extract | delete | rename)
            # rename takes one member, its old name.
            [[ $command == rename && $positional -gt 2 ]] && return
            [[ -n $table ]] || return
            local prefix name names
            prefix=$(_morapack_tool_unquote "$cur")
            # One member a line: the name, then its offset and length after tabs.
            # Names never hold a tab or a line end (list shows them as \xNN).
            names=$("${words[0]}" list "${codes[@]}" -- "$table" 2>/dev/null) || return
            COMPREPLY=()
            while IFS= read -r name; do
                name=${name%$'\t'*}
                name=${name%$'\t'*}
                [[ $name == "$prefix"* ]] && COMPREPLY+=("$name")
            done <<<"$names"
            # Let bash quote the names (blanks, quotes, backslashes) as it quotes
            # file names, also inside a quote the user opened.
            compopt -o filenames 2>/dev/null
            ;;
    esac
} &&
    complete -F _morapack_tool morapack-tool

# ex: filetype=sh
