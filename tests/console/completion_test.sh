#!/usr/bin/env bash
# The console's bash completion, sourced and asked as bash asks it:
#   completion_test.sh COMPLETION_FILE [CONSOLE]
# With CONSOLE (a native build), every command and option its help names must
# also be completed.
set -u
. "$1" || exit 1
failures=0

# Completes the words (the last one is being typed) and prints the candidates.
complete_words() {
    COMP_WORDS=(rvx-console "$@")
    COMP_CWORD=$#
    _rvx_console
    echo "${COMPREPLY[*]}"
}

expect() {
    local wanted=$1
    shift
    local got
    got=$(complete_words "$@")
    if [[ " $got " != *" $wanted "* ]]; then
        echo "FAILED: rvx-console $* -> '$got', expected it to offer '$wanted'"
        failures=$((failures + 1))
    fi
}

expect_only() {
    local wanted=$1
    shift
    local got
    got=$(complete_words "$@")
    if [[ $got != "$wanted" ]]; then
        echo "FAILED: rvx-console $* -> '$got', expected exactly '$wanted'"
        failures=$((failures + 1))
    fi
}

expect_only update up
expect_only write settings w
expect_only queue settings-file q
expect_only --firmware update --fi
expect_only --refurbish --speed 10 update --r
expect_only --speed --sp
expect 66 info ""
expect 72 --json update 7
expect_only "" info 66 ""
expect --designator modelinfo 65 --d
expect manualtest help m
expect_only write help settings w

if [ $# -ge 2 ]; then
    # Every command and group the help lists, every option of every command.
    commands=$("$2" --help | awk '/^Subcommands:/ { listing = 1; next } listing && /^  [a-z]/ { print $1 } /^$/ { listing = 0 }')
    for command in $commands; do
        expect "$command" ""
    done
    for path in "update" "restore" "settings write" "manualtest" "modelinfo" "settings-file write" \
                "settings-file read" "settings-file queue"; do
        # shellcheck disable=SC2086
        for option in $("$2" help $path | awk '/^Options:/ { o = 1; next } o && /^  --/ { print $1 } /^$/ { o = 0 }'); do
            [ "$option" = "--help" ] && continue
            # shellcheck disable=SC2086
            expect "$option" $path --
        done
    done
    for option in $("$2" --help | awk '/^Options:/ { o = 1; next } o && /^  --/ { print $1 } /^$/ { o = 0 }'); do
        expect "$option" --
    done
fi

[ $failures -eq 0 ] && echo "completion: all cases pass"
exit $((failures > 0))
