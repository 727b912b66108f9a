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
release_date=$(grep -o '<release version="[^"]*" date="[^"]*"' "$metainfo" | head -n1 | cut -d'"' -f4)
for package in "${packages[@]}"; do
    changelog=$prefix/share/doc/$package/changelog.gz
    changelog_version=$(zcat "$changelog" | dpkg-parsechangelog -l- -SVersion)
    [[ $changelog_version == "$version" ]] || fail "$package's changelog's newest entry is $changelog_version, not $version"
    changelog_date=$(date -u -d "$(zcat "$changelog" | dpkg-parsechangelog -l- -SDate)" +%F)
    [[ $release_date == "$changelog_date" ]] || fail "the metainfo's release is of $release_date, $package's changelog's of $changelog_date"
    grep -q "^License: MIT" "$prefix/share/doc/$package/copyright" || fail "$package's copyright file names no MIT license"
done
grep -q '<url type="homepage">https://[^<]*</url>' "$metainfo" || fail "the metainfo names no homepage"
grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "the metainfo has no content rating"
# The screenshot is the committed one, at the size the metainfo says.
shot=$(grep -o '<image type="source" width="[0-9]*" height="[0-9]*">[^<]*</image>' "$metainfo")
[[ $shot =~ width=\"([0-9]+)\"\ height=\"([0-9]+)\"\>https://[^/]+/.*/(packaging/screenshots/[^/]+\.png)\< ]] ||
    fail "the metainfo's screenshot is no committed PNG: $shot"
[[ $(png_size "$src/${BASH_REMATCH[3]}") == "${BASH_REMATCH[1]} ${BASH_REMATCH[2]}" ]] ||
    fail "$src/${BASH_REMATCH[3]} is no ${BASH_REMATCH[1]} x ${BASH_REMATCH[2]} PNG"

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

doc=$prefix/share/doc/mirolan-cli
# The users' README: the programs, the settings, the group, the manual pages.
for words in mirolan-loader mirolan-cli mirolan-devsim "~/.config/Mirolan Loader.conf" \
    "adduser \$USER dialout" "mirolan-loader(1) and mirolan-cli(1)"; do
    grep -qF -- "$words" "$doc/README" || fail "the installed README does not tell '$words'"
done
grep -q "adduser \$USER dialout" "$doc/README.dialout" || fail "README.dialout tells no adduser"
grep -Eq '^SUBSYSTEM=="tty",.*GROUP="dialout", MODE="0660"' "$doc/examples/99-mirolan-loader.rules" ||
    fail "the udev example has no rule for a tty of group dialout"
finish
