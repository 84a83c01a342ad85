# Bash completion of rvx-console: its commands, their options, the global
# options and the slots. Source it (`. host/console/completion/rvx-console.bash`)
# or put it in /etc/bash_completion.d/. Keep its lists with the console's
# command table (host/console/commands/command_table.cpp); the completion
# test checks them against the program's help.

_rvx_console_commands="demo watch models connections info offers update selftest backup restore settings manualtest psn modelinfo settings-file lab-packages help"
_rvx_console_globals="--lab --packages --speed --save --module --json --debug --installed --workdir --log --all --version --help"
_rvx_console_valued="--lab --packages --speed --save --module --installed --workdir --log --firmware --backup-id --file --test --designator --path --text --name"
# The lab's eight slots, USB 65 to USB 72, by their numbers.
_rvx_console_slots="65 66 67 68 69 70 71 72"

# The options of one command, by its words.
_rvx_console_options() {
    case $1 in
        update) echo "--firmware --refurbish" ;;
        restore) echo "--backup-id" ;;
        "settings write") echo "--file" ;;
        manualtest) echo "--test" ;;
        modelinfo) echo "--designator" ;;
        "settings-file write") echo "--path --text --name" ;;
        "settings-file read" | "settings-file queue") echo "--path --name" ;;
    esac
}

_rvx_console() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()
    case $prev in
        --lab | --module | --file | --path | --log) mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
        --packages | --save | --installed | --workdir) mapfile -t COMPREPLY < <(compgen -d -- "$cur"); return ;;
        --speed) mapfile -t COMPREPLY < <(compgen -W "1 10 100 1000" -- "$cur"); return ;;
        --firmware | --backup-id | --text | --name | --test | --designator) return ;;
    esac
    # The command's words so far: options and their values left out.
    local command="" word i
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ " $_rvx_console_valued " == *" $word "* ]]; then
            ((i++))
        elif [[ $word != -* ]]; then
            command="${command:+$command }$word"
        fi
    done
    local words
    case $command in
        "") words="$_rvx_console_commands" ;;
        settings) words="definitions defaults write" ;;
        settings-file) words="write read queue" ;;
        help) words="$_rvx_console_commands" ;;
        "help settings") words="definitions defaults write" ;;
        "help settings-file") words="write read queue" ;;
        demo | watch | models | connections | help\ *) words="" ;;
        *)
            # A command on a phone: its options, then the slot.
            local base=${command% [0-9]*}
            words="$(_rvx_console_options "$base")"
            [[ $base == "$command" ]] && words="$words $_rvx_console_slots"
            ;;
    esac
    if [[ $cur == -* ]]; then
        words="$(_rvx_console_options "${command% [0-9]*}") $_rvx_console_globals"
    fi
    mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
}

complete -F _rvx_console rvx-console rvx-console.exe
