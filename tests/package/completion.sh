# The bash completion of mirolan-cli, called as bash calls it: COMP_WORDS as typed (an opening
# quote kept, '=' a word of its own) and $2 what readline completes.
source "$(dirname "$0")/common.sh"
source "$src/packaging/bash-completion/mirolan-cli"
# The completion asks the program, as typed, for its options.
PATH=$build/cli:$PATH

# complete TYPED WORD...: the replies, one a line; the last WORD is the one being completed.
complete_words()
{
    local typed=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _mirolan_cli mirolan-cli "$typed" "${COMP_WORDS[COMP_CWORD - 1]}"
    ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | sort
}

# expect REPLIES -- TYPED WORD...: REPLIES one a line, in any order.
expect()
{
    local want=$1
    shift 2
    local got
    got=$(complete_words "$@")
    want=$(printf '%s\n' "$want" | sed '/^$/d' | sort)
    [[ $got == "$want" ]] || fail "completing '${*:2}': got [${got//$'\n'/|}], want [${want//$'\n'/|}]"
}

expect "upload" -- up mirolan-cli up
expect $'upload\ndownload\nlist\nfetch\nports' -- "" mirolan-cli ""
expect $'--data-bits\n--dir' -- --d mirolan-cli fetch --d
expect $'--help\n--json\n--quiet\n--version' -- -- mirolan-cli ports --

# Memory names: bare they go in escaped; in a quote, as they are.
expect "$(printf '%q\n' "Bootloader K, M, R series" "Bootloader QL series" E1 E2 E3 E4 kmr-boot ql-boot)" -- \
    "" mirolan-cli upload --memory ""
expect $'data' -- d mirolan-cli download -m d
expect "Bootloader\\ QL\\ series" -- "Bootloader\\ Q" mirolan-cli upload --memory "Bootloader\\ Q"
expect "Bootloader QL series" -- "Bootloader Q" mirolan-cli upload --memory '"Bootloader Q'
expect "Bootloader K, M, R series" -- "Bootloader K" mirolan-cli upload --memory "'Bootloader K"
expect "Data\\ QL\\ series" -- D mirolan-cli download --memory D
expect "" -- D mirolan-cli upload --memory D
expect $'E1\nE2\nE3\nE4' -- E mirolan-cli download --memory = E

# Ports: the COM numbers whose device is there (COM3, a simulated device's terminal), the saved
# one (COM7, absent), the adapters of a fake /dev by name and its by-id links; not COM4, absent.
mkdir -p "$scratch/dev/serial/by-id" "$scratch/config"
touch "$scratch/dev/ttyUSB0" "$scratch/dev/ttyACM1" "$scratch/dev/ttyS0" "$scratch/dev/ptmx"
ln -s ../../ttyUSB0 "$scratch/dev/serial/by-id/usb-FTDI_FT232R_A10K1234-if00-port0"
printf '[Settings]\nPort=COM7\n[Ports]\n' >"$scratch/config/Mirolan Loader.conf"
"$build/devsim/mirolan-devsim" --link "$scratch/device.tty" >/dev/null 2>&1 &
devsim=$!
for ((n = 1; n <= 16; n++)); do
    export MIROLAN_COM$n="$scratch/missing$n"
done
export MIROLAN_COM3=$scratch/device.tty MIROLAN_DEV_ROOT=$scratch/dev XDG_CONFIG_HOME=$scratch/config
for ((n = 0; n < 100; n++)); do
    [[ -e $scratch/device.tty ]] && break
    sleep 0.02
done
all='COM3\nCOM7\nttyUSB0\nttyACM1\nusb-FTDI_FT232R_A10K1234-if00-port0'
while IFS='|' read -r want typed words; do
    read -ra words <<<"$words"
    expect "$(printf '%b' "$want")" -- "$typed" mirolan-cli "${words[@]}" "$typed"
done <<PORTS
$all||list --port
COM3\nCOM7|COM|fetch -p
ttyUSB0|ttyU|upload -m E1 --port
usb-FTDI_FT232R_A10K1234-if00-port0|usb|list -p
COM3,COM7\nCOM3,ttyUSB0\nCOM3,ttyACM1\nCOM3,usb-FTDI_FT232R_A10K1234-if00-port0|COM3,|upload -p
COM3,ttyUSB0,ttyACM1|COM3,ttyUSB0,ttyA|fetch -p
|COM4|list -p
PORTS
kill "$devsim"
wait "$devsim" 2>/dev/null
unset MIROLAN_DEV_ROOT XDG_CONFIG_HOME
for ((n = 1; n <= 16; n++)); do
    unset MIROLAN_COM$n
done
expect $'--verbose\n--verify\n--version' -- --ver mirolan-cli upload --ver
expect $'--verbose\n--version' -- --ver mirolan-cli download --ver
expect "even" -- e mirolan-cli list --parity e
expect $'on\noff' -- o mirolan-cli list --rtscts = o
expect "" -- "" mirolan-cli list --order-timeout ""

# Folders for --dir, files for FILE and --trace.
mkdir -p "$scratch/my dir"
touch "$scratch/mine.txt"
expect "$scratch/my dir" -- "$scratch/m" mirolan-cli fetch --dir "$scratch/m"
expect "$scratch/mine.txt"$'\n'"$scratch/my dir" -- "$scratch/m" mirolan-cli upload --memory E1 "$scratch/m"
expect "$scratch/mine.txt"$'\n'"$scratch/my dir" -- "$scratch/m" mirolan-cli list --trace "$scratch/m"

# Every option that a command's help names is offered after it.
for command in upload download list fetch ports; do
    offered=$(complete_words -- mirolan-cli "$command" --)
    for option in $("$build/cli/mirolan-cli" "$command" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
        grep -qx -- "$option" <<<"$offered" || fail "'mirolan-cli $command --' does not offer $option"
    done
done
finish
