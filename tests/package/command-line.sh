# --version and --help of the three programs as built; the window's without a display.
source "$(dirname "$0")/common.sh"

declare -A binary=(
    [mirolan-loader]=$build/app/mirolan-loader
    [mirolan-cli]=$build/cli/mirolan-cli
    [mirolan-devsim]=$build/devsim/mirolan-devsim
)

for program in mirolan-loader mirolan-cli mirolan-devsim; do
    for flag in --version -V; do
        run_program version "${binary[$program]}" $flag
        [[ $(<"$scratch/version.status") == 0 ]] || fail "$program $flag: status $(<"$scratch/version.status"): $(<"$scratch/version.err")"
        [[ $(<"$scratch/version.out") == "$program $version" ]] || fail "$program $flag printed '$(<"$scratch/version.out")', not '$program $version'"
        [[ ! -s $scratch/version.err ]] || fail "$program $flag wrote to stderr: $(<"$scratch/version.err")"
    done

    run_program help "${binary[$program]}" --help
    [[ $(<"$scratch/help.status") == 0 ]] || fail "$program --help: status $(<"$scratch/help.status"): $(<"$scratch/help.err")"
    head -n1 "$scratch/help.out" | grep -q "^Usage: $program" || fail "$program --help does not begin with its usage"
    grep -q -- "--version" "$scratch/help.out" || fail "$program --help does not name --version"
done

# The window takes no argument but these: the rest is a usage error, found before the toolkit
# looks for a display (which would end with another status and GTK's message).
for args in "--bogus" "extra" "--version extra" "-V extra" "--help -V" "-v" "-x" "--display=:0"; do
    read -ra words <<<"$args"
    run_program usage "${binary[mirolan-loader]}" "${words[@]}"
    [[ $(<"$scratch/usage.status") == 2 ]] || fail "mirolan-loader $args: status $(<"$scratch/usage.status"), not 2: $(<"$scratch/usage.err")"
    [[ ! -s $scratch/usage.out ]] || fail "mirolan-loader $args wrote to stdout"
    grep -q "^mirolan-loader: " "$scratch/usage.err" || fail "mirolan-loader $args: no message: $(<"$scratch/usage.err")"
    grep -q -- "--help" "$scratch/usage.err" || fail "mirolan-loader $args: the message does not point at --help"
done
run_program long-help "${binary[mirolan-loader]}" --help
run_program short-help "${binary[mirolan-loader]}" -h
[[ $(<"$scratch/short-help.status") == 0 ]] && cmp -s "$scratch/short-help.out" "$scratch/long-help.out" ||
    fail "mirolan-loader -h is not --help"

# Without a display the window cannot open: the toolkit's failure, status 255, as its page says.
run_program window "${binary[mirolan-loader]}"
[[ $(<"$scratch/window.status") == 255 ]] || fail "mirolan-loader without a display: status $(<"$scratch/window.status"), not 255"

# Each manual page names every long option of the program's help (the CLI's: of every command)
# and no other, and renders without a warning.
declare -A commands=([mirolan-cli]="upload download list fetch ports")
long_options()
{
    sed 's/\\-/-/g' | grep -o -- '--[a-z][a-z-]*' | sort -u
}
for program in mirolan-loader mirolan-cli mirolan-devsim; do
    page=$scratch/$program.1
    sed "s/@PROJECT_VERSION@/$version/" "$src/packaging/man/$program.1.in" >"$page"
    {
        "${binary[$program]}" --help
        for command in ${commands[$program]:-}; do
            "${binary[$program]}" "$command" --help
        done
    } 2>/dev/null | long_options >"$scratch/help.options"
    long_options <"$page" >"$scratch/page.options"
    missing=$(comm -23 "$scratch/help.options" "$scratch/page.options")
    extra=$(comm -13 "$scratch/help.options" "$scratch/page.options")
    [[ -z $missing ]] || fail "the page of $program does not name: ${missing//$'\n'/ }"
    [[ -z $extra ]] || fail "the page of $program names what its help does not: ${extra//$'\n'/ }"
    grep -q '^\.SH AUTHORS' "$page" || fail "the page of $program has no AUTHORS"
    grep -q '^\.SH REPORTING BUGS' "$page" || fail "the page of $program has no REPORTING BUGS"
    warnings=$(LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z "$page" 2>&1)
    [[ -z $warnings ]] || fail "groff warns on the page of $program: $warnings"
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "man warns on the page of $program: $warnings"
done
finish
