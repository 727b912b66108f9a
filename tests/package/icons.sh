# The icon's PNGs committed beside its SVG: one for each size, of that size.
source "$(dirname "$0")/common.sh"

icons=$src/resources/icons
check "the SVG is there" test -s "$icons/mirolan-loader.svg"
check "the SVG is drawn on a 256 grid" grep -q 'viewBox="0 0 256 256"' "$icons/mirolan-loader.svg"
for size in "${icon_sizes[@]}"; do
    png=$icons/mirolan-loader-$size.png
    got=$(png_size "$png") || { fail "$png is no PNG"; continue; }
    [[ $got == "$size $size" ]] || fail "$png is $got, not $size x $size"
done
# No PNG of a size that the installation leaves out.
for png in "$icons"/*.png; do
    size=${png##*-}
    size=${size%.png}
    [[ " ${icon_sizes[*]} " == *" $size "* ]] || fail "$png is not installed"
done
finish
