# The Debian package made by cpack from this build: its files, its computed dependencies, and
# lintian without errors.
source "$(dirname "$0")/common.sh"

out=$scratch/package
if ! cpack --config "$build/CPackConfig.cmake" -B "$out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    fail "cpack"
    finish
fi
deb=$out/mirolan-loader_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { fail "no $deb: $(ls "$out")"; finish; }
echo "$deb"

dpkg-deb -I "$deb" | tee "$scratch/info"
dpkg-deb -c "$deb" | tee "$scratch/contents"

info() { dpkg-deb -f "$deb" "$1"; }
[[ $(info Package) == mirolan-loader ]] || fail "Package: $(info Package)"
[[ $(info Version) == "$version" ]] || fail "Version: $(info Version)"
[[ $(info Section) == comm ]] || fail "Section: $(info Section)"
[[ $(info Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(info Maintainer)"
[[ -n $(info Description) ]] || fail "no Description"

# Dependencies as dpkg-shlibdeps works them out: each library's package with the version its
# symbols need.
depends=$(info Depends)
for package in libc6 libstdc++6 libwxbase3.2-1 libwxgtk3.2-1; do
    [[ $depends =~ (^|,\ )"$package"\ \(\>=\ [^\)]+\) ]] || fail "Depends lacks '$package (>= ...)': $depends"
done

# The same files as installed, under /usr, owned by root; programs 0755, the rest 0644.
awk '$1 !~ /^d/ {print $6}' "$scratch/contents" | sed 's|^\./usr/||' | sort >"$scratch/packaged"
expected_files >"$scratch/expected"
diff -u "$scratch/expected" "$scratch/packaged" >&2 || fail "the package's files are not the expected ones"
while read -r mode owner size date time path; do
    [[ $owner == root/root ]] || fail "$path is owned by $owner"
    case $mode:$path in
        d*:*) [[ $mode == drwxr-xr-x ]] || fail "$path: $mode" ;;
        *:./usr/bin/*) [[ $mode == -rwxr-xr-x ]] || fail "$path: $mode" ;;
        *) [[ $mode == -rw-r--r-- ]] || fail "$path: $mode" ;;
    esac
done <"$scratch/contents"

# Stripped programs: no symbol table, no debugging sections.
dpkg-deb -x "$deb" "$scratch/unpacked"
for program in "$scratch"/unpacked/usr/bin/*; do
    sections=$(readelf -SW "$program")
    grep -Eq '\] \.(symtab|debug_info) ' <<<"$sections" && fail "${program##*/} is not stripped"
done

lintian --tag-display-limit 0 "$deb" >"$scratch/lintian" 2>&1
cat "$scratch/lintian"
grep -q '^E: ' "$scratch/lintian" && fail "lintian reports errors"
grep -q "^[EW]: mirolan-loader" "$scratch/lintian" && fail "lintian reports warnings"
finish
