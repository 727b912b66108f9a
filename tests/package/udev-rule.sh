# The example udev rule: udevadm verify where the machine has it; else each line parsed here,
# since a rule udev cannot read is skipped with a note in its log that nobody sees.
source "$(dirname "$0")/common.sh"
rules=$src/packaging/doc/99-mirolan-loader.rules

# rule_faults FILE: what is wrong with the rules, one a line; nothing when they are right.
rule_faults()
{
    local line n=0 pair key
    local known='ACTION|SUBSYSTEM|SUBSYSTEMS|KERNEL|KERNELS|DRIVER|DRIVERS|ATTR\{[A-Za-z_]+\}|ATTRS\{[A-Za-z_]+\}|ENV\{[A-Z_]+\}|SYMLINK|GROUP|MODE|OWNER|TAG'
    local pair_re="^($known)(==|!=|=|\\+=)\"[^\"]*\"\$"
    local symlinks=0
    while IFS= read -r line || [[ -n $line ]]; do
        n=$((n + 1))
        [[ -z ${line//[[:space:]]/} || $line == '#'* ]] && continue
        IFS=$'\n' read -rd '' -a pairs < <(sed 's/", */"\n/g' <<<"$line")
        for pair in "${pairs[@]}"; do
            [[ $pair =~ $pair_re ]] || echo "line $n: not a known KEY==\"value\" pair: $pair"
            key=${pair%%[=!+]*}
            [[ $key == KERNEL ]] && echo "line $n: names the kernel's device: $pair"
            if [[ $key == SYMLINK ]]; then
                symlinks=$((symlinks + 1))
                [[ $pair =~ \$env\{ID_SERIAL_SHORT\}|\$attr\{serial\} ]] || echo "line $n: a link without the serial number: $pair"
            fi
        done
    done <"$1"
    ((symlinks)) || echo "no SYMLINK+= rule"
}

if command -v udevadm >/dev/null && udevadm verify --help >/dev/null 2>&1; then
    check "udevadm verify $rules" udevadm verify --no-style "$rules"
fi
faults=$(rule_faults "$rules")
[[ -z $faults ]] || fail "$rules: $faults"

# The check itself finds the faults it is there for.
good='SUBSYSTEM=="tty", ENV{ID_SERIAL_SHORT}=="?*", SYMLINK+="m-$env{ID_SERIAL_SHORT}"'
while IFS='|' read -r why rule; do
    printf '%s\n' "$rule" >"$scratch/bad.rules"
    [[ -n $(rule_faults "$scratch/bad.rules") ]] || fail "the check passes a rule that $why: $rule"
done <<EOF2
names the kernel's number|KERNEL=="ttyUSB0", SYMLINK+="mirolan"
links without the serial|SUBSYSTEM=="tty", SYMLINK+="mirolan-0"
has an unknown key|SUBSYSTEM=="tty", ENV{ID_SERIAL_SHORT}=="?*", SYMLNK+="m-\$env{ID_SERIAL_SHORT}"
has an unquoted value|SUBSYSTEM==tty, SYMLINK+="m-\$env{ID_SERIAL_SHORT}"
has no link|SUBSYSTEM=="tty", GROUP="dialout"
EOF2
printf '%s\n' "# a comment" "$good" >"$scratch/good.rules"
faults=$(rule_faults "$scratch/good.rules")
[[ -z $faults ]] || fail "the check refuses a right rule: $faults"
finish
