# Sourced by the package tests: their arguments, and checks that count failures.
set -uo pipefail
src=$1
build=$2
version=$3
failures=0

fail()
{
    echo "FAILED: $*" >&2
    failures=$((failures + 1))
}

# check DESCRIPTION COMMAND...: a failure when the command fails.
check()
{
    local what=$1
    shift
    "$@" || fail "$what"
}

finish()
{
    if ((failures)); then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
    exit 0
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Width and height of a PNG, from its header: "W H", or nothing when it is no PNG.
png_size()
{
    local bytes
    bytes=($(od -An -tu1 -N24 "$1"))
    ((${#bytes[@]} == 24)) || return 1
    [[ "${bytes[*]:0:8}" == "137 80 78 71 13 10 26 10" && "${bytes[*]:12:4}" == "73 72 68 82" ]] || return 1
    echo "$(((bytes[16] << 24) + (bytes[17] << 16) + (bytes[18] << 8) + bytes[19])) $(((bytes[20] << 24) + (bytes[21] << 16) + (bytes[22] << 8) + bytes[23]))"
}

app_id=org.mirolan.Loader
icon_sizes=(16 32 48 128 256)

packages=(mirolan-cli mirolan-loader mirolan-devsim)

# Every file a package holds, below the prefix.
package_files()
{
    local package=$1 size
    {
        printf '%s\n' bin/$package share/man/man1/$package.1.gz \
            share/doc/$package/copyright share/doc/$package/changelog.gz
        case $package in
            mirolan-cli)
                printf '%s\n' share/bash-completion/completions/mirolan-cli \
                    share/doc/mirolan-cli/README share/doc/mirolan-cli/README.dialout \
                    share/doc/mirolan-cli/examples/99-mirolan-loader.rules
                ;;
            mirolan-loader)
                printf '%s\n' share/applications/$app_id.desktop \
                    share/metainfo/$app_id.metainfo.xml \
                    share/icons/hicolor/scalable/apps/$app_id.svg
                for size in "${icon_sizes[@]}"; do
                    echo "share/icons/hicolor/${size}x${size}/apps/$app_id.png"
                done
                ;;
        esac
    } | sort
}

# Every file the installation holds: the three packages' together.
expected_files()
{
    local package
    for package in "${packages[@]}"; do
        package_files "$package"
    done | sort
}

# Runs a program with neither display nor time to hang: stdout, stderr and status into files.
run_program()
{
    local name=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$@" >"$scratch/$name.out" 2>"$scratch/$name.err"
    echo $? >"$scratch/$name.status"
}
