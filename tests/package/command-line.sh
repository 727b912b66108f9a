# --version and --help of the three programs as built; the window's without a display.
source "$(dirname "$0")/common.sh"

declare -A binary=(
    [mirolan-loader]=$build/app/mirolan-loader
    [mirolan-cli]=$build/cli/mirolan-cli
    [mirolan-devsim]=$build/devsim/mirolan-devsim
)

for program in mirolan-loader mirolan-cli mirolan-devsim; do
    run_program version "${binary[$program]}" --version
    [[ $(<"$scratch/version.status") == 0 ]] || fail "$program --version: status $(<"$scratch/version.status"): $(<"$scratch/version.err")"
    [[ $(<"$scratch/version.out") == "$program $version" ]] || fail "$program --version printed '$(<"$scratch/version.out")', not '$program $version'"
    [[ ! -s $scratch/version.err ]] || fail "$program --version wrote to stderr: $(<"$scratch/version.err")"

    run_program help "${binary[$program]}" --help
    [[ $(<"$scratch/help.status") == 0 ]] || fail "$program --help: status $(<"$scratch/help.status"): $(<"$scratch/help.err")"
    head -n1 "$scratch/help.out" | grep -q "^Usage: $program" || fail "$program --help does not begin with its usage"
    grep -q -- "--version" "$scratch/help.out" || fail "$program --help does not name --version"
done

# The window takes no argument but these: the rest is a usage error, found before the toolkit
# looks for a display (which would end with another status and GTK's message).
for args in "--bogus" "extra" "--version extra" "--help --version" "-x" "--display=:0"; do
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
finish
