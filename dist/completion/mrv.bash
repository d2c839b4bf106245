# bash completion for mrv: commands, their options, and database titles.

# The titles of the databases, one a line: the third column of `mrv list`,
# read from the data folder that --home on the line names, if any.
_mrv_titles() {
    local home=() i
    for ((i = 1; i < ${#COMP_WORDS[@]} - 1; i++)); do
        [[ ${COMP_WORDS[i]} == --home ]] && home=(--home "${COMP_WORDS[i + 1]}")
    done
    mrv "${home[@]}" list 2>/dev/null | cut -f3
}

_mrv() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local commands="list add edit delete index search export import dupes verify diff ls stats mount watch help"
    local command="" i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --home) ((i++)) ;;
            -*) ;;
            *) command=${COMP_WORDS[i]}; break ;;
        esac
    done

    case $prev in
        --home) compopt -o filenames; COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --out) compopt -o filenames; COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --unit) COMPREPLY=($(compgen -W "minute hour day month" -- "$cur")); return ;;
        --format) if [[ $command == export ]]; then COMPREPLY=($(compgen -W "exp ncdu" -- "$cur"))
                  else COMPREPLY=($(compgen -W "paths tsv csv json" -- "$cur")); fi; return ;;
        --by) COMPREPLY=($(compgen -W "name,size name,size,date size content" -- "$cur")); return ;;
        --fingerprints|--index-when-plugged) COMPREPLY=($(compgen -W "on off" -- "$cur")); return ;;
        --mp3) COMPREPLY=($(compgen -W "title= artist= album= year= genre= comment=" -- "$cur"))
               compopt -o nospace; return ;;
        --photo) COMPREPLY=($(compgen -W "make= model= fnumber= exposure= focal= focal35= iso= flash=" -- "$cur"))
                 compopt -o nospace; return ;;
        --title|--include|--exclude|--every|--start|--date|--size|--content|--min-size|--top) return ;;
    esac

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands --home --help --version --where" -- "$cur"))
        return
    fi

    local options="--help"
    case $command in
        add|edit) options+=" --title --include --exclude --every --unit --start --no-schedule --fingerprints --index-when-plugged" ;;
        search) options+=" --db --case --date --size --content --content-case --whole-word --mp3 --photo --format -0 --null" ;;
        export) options+=" --out --format" ;;
        mount) options+=" --all" ;;
        index) options+=" --force --verbose --progress" ;;
        dupes) options+=" --db --by --min-size --format" ;;
        verify) options+=" --verbose -v" ;;
        ls) options+=" --recursive -R --du --null -0" ;;
        stats) options+=" --top" ;;
        help) COMPREPLY=($(compgen -W "$commands" -- "$cur")); return ;;
        import) compopt -o filenames; COMPREPLY=($(compgen -f -- "$cur")); return ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    # Database titles where a DB goes: after --db, or as an argument of the
    # commands that take databases. Titles may hold blanks: one reply a line.
    # mount: a database, then the folder to mount it at.
    if [[ $command == mount && $prev != mount && $prev != --all ]] || [[ $prev == --all ]]; then
        compopt -o filenames; COMPREPLY=($(compgen -d -- "$cur")); return
    fi
    if [[ $prev == --db || $command =~ ^(edit|delete|index|export|diff|verify|ls|stats|mount)$ ]]; then
        local IFS=$'\n'
        COMPREPLY=($(compgen -W "$(_mrv_titles)" -- "$cur"))
        COMPREPLY=("${COMPREPLY[@]// /\\ }")
    fi
}
complete -F _mrv mrv
