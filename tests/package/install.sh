# The installation into a scratch DESTDIR: every file where it belongs and nothing else, the
# validators satisfied, the programs running from there, the manual pages clean.
source "$(dirname "$0")/common.sh"

dest=$scratch/root
prefix=$dest/usr
if ! DESTDIR=$dest cmake --install "$build" --prefix /usr >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log" >&2
    fail "cmake --install"
    finish
fi

(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$scratch/installed"
expected_files >"$scratch/expected"
diff -u "$scratch/expected" "$scratch/installed" >&2 || fail "the installed files are not the expected ones"
[[ -z $(find "$dest" -mindepth 1 -maxdepth 1 ! -name usr) ]] || fail "files outside the prefix"

desktop=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
desktop-file-validate "$desktop" >&2 || fail "desktop-file-validate"
[[ -z $(desktop-file-validate "$desktop") ]] || fail "desktop-file-validate has remarks"
appstreamcli validate --no-net "$metainfo" >&2 || fail "appstreamcli validate"

# What the desktop entry names is installed.
field() { sed -n "s/^$1=//p" "$desktop"; }
[[ -x $prefix/bin/$(field Exec) ]] || fail "Exec=$(field Exec) is no installed program"
[[ $(field Icon) == "$app_id" ]] || fail "Icon=$(field Icon) is not $app_id"
[[ -n $(field StartupWMClass) ]] || fail "no StartupWMClass"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $app_id.desktop"
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"

# The release notes are of this version.
first_release=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n1 | cut -d'"' -f2)
[[ $first_release == "$version" ]] || fail "the metainfo's newest release is $first_release, not $version"
changelog_version=$(zcat "$prefix/share/doc/mirolan-loader/changelog.gz" | dpkg-parsechangelog -l- -SVersion)
[[ $changelog_version == "$version" ]] || fail "the changelog's newest entry is $changelog_version, not $version"

for size in "${icon_sizes[@]}"; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    [[ $(png_size "$png") == "$size $size" ]] || fail "$png is not $size x $size"
done

for program in mirolan-loader mirolan-cli mirolan-devsim; do
    run_program version "$prefix/bin/$program" --version
    [[ $(<"$scratch/version.status") == 0 && $(<"$scratch/version.out") == "$program $version" ]] ||
        fail "installed $program --version: $(<"$scratch/version.out") $(<"$scratch/version.err")"

    page=$prefix/share/man/man1/$program.1.gz
    zcat "$page" >"$scratch/page" || { fail "$page"; continue; }
    sed 's/\\-/-/g' "$scratch/page" >"$scratch/page-text"
    grep -q "^\.TH ${program^^} 1 .*\"Mirolan Loader $version\"" "$scratch/page-text" ||
        fail "$program.1 has no title line for $program $version"
    groff -man -ww -z "$scratch/page" 2>"$scratch/groff" || fail "groff on $program.1"
    [[ ! -s $scratch/groff ]] || fail "groff warns on $program.1: $(<"$scratch/groff")"
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" >/dev/null 2>"$scratch/man" ||
        fail "man -l $program.1"
    [[ ! -s $scratch/man ]] || fail "man warns on $program.1: $(<"$scratch/man")"

    # Every option the program's help names is in its manual page.
    helps=("$prefix/bin/$program --help")
    [[ $program == mirolan-cli ]] && for command in upload download list fetch ports; do
        helps+=("$prefix/bin/$program $command --help")
    done
    for help in "${helps[@]}"; do
        env -u DISPLAY $help
    done | grep -o -- '--[a-z][a-z-]*' | sort -u >"$scratch/options"
    [[ -s $scratch/options ]] || fail "$program --help names no option"
    while read -r option; do
        grep -q -- "$option\b" "$scratch/page-text" || fail "$program.1 does not tell about $option"
    done <"$scratch/options"
done

# The completion installed is the one that works.
bash -c "source '$prefix/share/bash-completion/completions/mirolan-cli' && complete -p mirolan-cli" >/dev/null ||
    fail "the installed completion does not register for mirolan-cli"

for file in copyright README.dialout examples/99-mirolan-loader.rules; do
    [[ -s $prefix/share/doc/mirolan-loader/$file ]] || fail "share/doc/mirolan-loader/$file is empty"
done
grep -q "^License: MIT" "$prefix/share/doc/mirolan-loader/copyright" || fail "the copyright file names no MIT license"
grep -q "adduser \$USER dialout" "$prefix/share/doc/mirolan-loader/README.dialout" || fail "README.dialout tells no adduser"
grep -Eq '^SUBSYSTEM=="tty",.*GROUP="dialout", MODE="0660"' "$prefix/share/doc/mirolan-loader/examples/99-mirolan-loader.rules" ||
    fail "the udev example has no rule for a tty of group dialout"
finish
