# The main window's WM_CLASS is the one the desktop entry's StartupWMClass names, so that
# desktops put the running window under the entry's icon.
source "$(dirname "$0")/common.sh"
if [[ -z ${DISPLAY:-} ]]; then
    echo "no display: skipped"
    exit 77
fi

wanted=$(sed -n 's/^StartupWMClass=//p' "$src/packaging/$app_id.desktop")
[[ -n $wanted ]] || { fail "the desktop entry has no StartupWMClass"; finish; }

# Started under another name, as a link would: the class must not follow it.
ln -s "$build/app/mirolan-loader" "$scratch/loader-link"
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/config
mkdir -p "$XDG_CONFIG_HOME"
# A display connection refused while the machine is very busy is no fault of the class: one
# more start, once, and said.
for attempt in 1 2; do
    "$scratch/loader-link" >"$scratch/loader.log" 2>&1 &
    pid=$!
    window=
    for _ in $(seq 150); do
        window=$(xdotool search --onlyvisible --pid "$pid" --name '^Mirolan Loader v0\.9$' 2>/dev/null | head -n1)
        [[ -n $window ]] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    [[ -n $window ]] && break
    grep -q 'Unable to initialize GTK' "$scratch/loader.log" || break
    echo "attempt $attempt: the display refused the loader: $(<"$scratch/loader.log")"
    wait "$pid" 2>/dev/null
done
if [[ -z $window ]]; then
    fail "the main window did not show: $(<"$scratch/loader.log")"
else
    class=$(xprop -id "$window" WM_CLASS)
    echo "$class"
    # WM_CLASS(STRING) = "instance", "class"
    [[ $class =~ \"([^\"]*)\",\ \"([^\"]*)\" ]] || fail "no WM_CLASS: $class"
    [[ ${BASH_REMATCH[2]} == "$wanted" ]] ||
        fail "the window's class is '${BASH_REMATCH[2]}', the desktop entry names '$wanted'"
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
finish
