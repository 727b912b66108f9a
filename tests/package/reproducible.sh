# The same build packed twice gives the same bytes, and every member of every archive in the
# packages carries the commit's time, not the time it was built or packed.
source "$(dirname "$0")/common.sh"

unset SOURCE_DATE_EPOCH
epoch=$(cmake -DCPACK_MIROLAN_SOURCE_DIR="$src" -P "$src/cmake/SourceDateEpoch.cmake" 2>&1)
[[ $epoch =~ ^[0-9]+$ ]] || { fail "no time for the packages: $epoch"; finish; }
if git -C "$src" rev-parse 2>/dev/null; then
    [[ $epoch == $(git -C "$src" log -1 --format=%ct) ]] || fail "$epoch is not the last commit's time"
fi

for run in 1 2; do
    cpack --config "$build/CPackConfig.cmake" -B "$scratch/$run" >"$scratch/cpack$run.log" 2>&1 ||
        { cat "$scratch/cpack$run.log" >&2; fail "cpack run $run"; finish; }
done

arch=$(dpkg --print-architecture)
for package in "${packages[@]}"; do
    name=${package}_${version}_$arch.deb
    cmp "$scratch/1/$name" "$scratch/2/$name" || fail "$name differs from one pack to the next"

    # The ar members' times (12 digits at 16 in each 60-byte header), then the tars' members'.
    deb=$scratch/1/$name
    offset=8
    size=$(stat -c %s "$deb")
    while ((offset < size)); do
        header=$(dd if="$deb" bs=1 skip=$offset count=60 status=none)
        member=$(tr -d ' ' <<<"${header:0:16}")
        mtime=$(tr -d ' ' <<<"${header:16:12}")
        [[ $mtime == "$epoch" ]] || fail "$name: $member dated $mtime, not $epoch"
        length=$(tr -d ' ' <<<"${header:48:10}")
        offset=$((offset + 60 + length + length % 2))
    done
    dpkg-deb --ctrl-tarfile "$deb" >"$scratch/control.tar"
    dpkg-deb --fsys-tarfile "$deb" >"$scratch/data.tar"
    for part in control data; do
        stamps=$(tar --list --verbose --full-time --utc -f "$scratch/$part.tar" | awk '{print $4 " " $5}' | sort -u)
        [[ $stamps == "$(date -u -d "@$epoch" '+%F %T')" ]] || fail "$name's $part members are dated $stamps"
    done
done
finish
