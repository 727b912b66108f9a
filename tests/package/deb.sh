# The three Debian packages cpack makes from this build in one run: each one's files, its
# dependencies as dpkg-shlibdeps works them out, the command line's free of GTK, and lintian
# silent on all three.
source "$(dirname "$0")/common.sh"

out=$scratch/package
if ! cpack --config "$build/CPackConfig.cmake" -B "$out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    fail "cpack"
    finish
fi
arch=$(dpkg --print-architecture)

# PACKAGE: the libraries' packages its Depends must name (each with the version its symbols
# need), those it must not, and its Recommends.
declare -A needs=(
    [mirolan-cli]="libc6 libstdc++6 libwxbase3.2-1"
    [mirolan-loader]="libc6 libstdc++6 libwxbase3.2-1 libwxgtk3.2-1"
    [mirolan-devsim]="libc6 libstdc++6"
)
declare -A shuns=(
    [mirolan-cli]="libwxgtk libgtk libgdk libx11 libwayland mirolan-"
    [mirolan-loader]="mirolan-"
    [mirolan-devsim]="libwx libgtk libx11 mirolan-"
)
declare -A recommends=([mirolan-cli]="" [mirolan-loader]="mirolan-cli (= $version)" [mirolan-devsim]="")

debs=()
for package in "${packages[@]}"; do
    deb=$out/${package}_${version}_$arch.deb
    [[ -f $deb ]] || { fail "no $deb: $(ls "$out")"; continue; }
    debs+=("$deb")
    dpkg-deb -I "$deb" | tee "$scratch/info"
    dpkg-deb -c "$deb" >"$scratch/contents"

    info() { dpkg-deb -f "$deb" "$1"; }
    [[ $(info Package) == "$package" ]] || fail "Package: $(info Package)"
    [[ $(info Version) == "$version" ]] || fail "$package Version: $(info Version)"
    [[ $(info Section) == comm ]] || fail "$package Section: $(info Section)"
    [[ $(info Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "$package Maintainer: $(info Maintainer)"
    [[ $(info Description | head -n1) == *"$package"* || $(info Description) == *"This package holds $package,"* ]] ||
        fail "$package's Description does not tell of $package"
    [[ $(info Recommends) == "${recommends[$package]}" ]] || fail "$package Recommends: $(info Recommends)"

    depends=$(info Depends)
    for library in ${needs[$package]}; do
        [[ $depends =~ (^|,\ )"$library"\ \(\>=\ [^\)]+\) ]] || fail "$package Depends lacks '$library (>= ...)': $depends"
    done
    for library in ${shuns[$package]}; do
        [[ $depends != *"$library"* ]] || fail "$package Depends on $library: $depends"
    done

    # Its own files, under /usr, owned by root; programs 0755, the rest 0644.
    awk '$1 !~ /^d/ {print $6}' "$scratch/contents" | sed 's|^\./usr/||' | sort >"$scratch/packaged"
    package_files "$package" >"$scratch/expected"
    diff -u "$scratch/expected" "$scratch/packaged" >&2 || fail "$package's files are not the expected ones"
    while read -r mode owner size date time path; do
        [[ $owner == root/root ]] || fail "$path is owned by $owner"
        case $mode:$path in
            d*:*) [[ $mode == drwxr-xr-x ]] || fail "$path: $mode" ;;
            *:./usr/bin/*) [[ $mode == -rwxr-xr-x ]] || fail "$path: $mode" ;;
            *) [[ $mode == -rw-r--r-- ]] || fail "$path: $mode" ;;
        esac
    done <"$scratch/contents"

    # A stripped program: no symbol table, no debugging sections.
    dpkg-deb -x "$deb" "$scratch/$package"
    program=$scratch/$package/usr/bin/$package
    grep -Eq '\] \.(symtab|debug_info) ' <(readelf -SW "$program") && fail "$package is not stripped"
done

# The command line as installed from its package loads no GTK or X library, not even through
# wxBase.
cli=$scratch/mirolan-cli/usr/bin/mirolan-cli
objdump -p "$cli" | awk '$1 == "NEEDED" {print $2}' >"$scratch/needed"
grep -q '^libwx_baseu' "$scratch/needed" || fail "mirolan-cli needs no wxBase: $(<"$scratch/needed")"
grep -E '^lib(wx_gtk|gtk|gdk|X11)' "$scratch/needed" && fail "mirolan-cli needs GUI libraries"
ldd "$cli" >"$scratch/ldd" || fail "ldd mirolan-cli"
grep -E 'lib(gtk|gdk|X11|wx_gtk)' "$scratch/ldd" && fail "mirolan-cli loads GUI libraries"
grep -q 'libwx_baseu' "$scratch/ldd" || fail "ldd shows no wxBase for mirolan-cli: $(<"$scratch/ldd")"

lintian --tag-display-limit 0 "${debs[@]}" >"$scratch/lintian" 2>&1
cat "$scratch/lintian"
grep -q '^E: ' "$scratch/lintian" && fail "lintian reports errors"
grep -q "^[EW]: mirolan-" "$scratch/lintian" && fail "lintian reports warnings"
finish
