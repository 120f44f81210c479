# Shared by the scripts that need an X server whose modes really switch: Xorg with the dummy
# driver, started by the test itself on a display number the server picks, and ended with it.
# Source after e2e_common.sh. Skips (77) where Xorg, its dummy driver or xrandr is missing, or
# where the test does not run as the superuser (Xorg takes a configuration from an arbitrary path
# only from the superuser).

command -v Xorg >/dev/null 2>&1 && [ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] &&
    command -v xrandr >/dev/null 2>&1 ||
    { echo "Xorg with the dummy driver, or xrandr, is missing (scripts/install_packages.sh installs them): skipped"; exit 77; }
[ "$(id -u)" -eq 0 ] || { echo "Xorg's dummy server needs the superuser for its configuration: skipped"; exit 77; }

work=$(mktemp -d)
xorg_pid=
cleanup() {
    [ -n "$xorg_pid" ] && kill "$xorg_pid" 2>/dev/null && wait "$xorg_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# start_dummy_xorg MAX_HZ MODES VIRTUAL_W VIRTUAL_H: the modelines come on standard input; MODES
# names the ones the screen offers ("1024x768" "800x600"), the first being the one it starts in;
# VIRTUAL_W x VIRTUAL_H is the screen's whole size. Sets and exports DISPLAY.
start_dummy_xorg() {
    {
        cat <<CONF
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 65536
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-$1
CONF
        cat
        cat <<CONF
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes $2
        Virtual $3 $4
    EndSubSection
EndSection
CONF
    } >"$work/xorg.conf"

    # The server picks a free display number itself and says which.
    exec 3>"$work/display"
    Xorg -displayfd 3 -config "$work/xorg.conf" -noreset -nolisten tcp -novtswitch -sharevts \
        -logfile "$work/Xorg.log" >/dev/null 2>&1 &
    xorg_pid=$!
    exec 3>&-
    tries=100
    while [ ! -s "$work/display" ] && [ "$tries" -gt 0 ]; do
        kill -0 "$xorg_pid" 2>/dev/null || break
        sleep 0.1
        tries=$((tries - 1))
    done
    [ -s "$work/display" ] || { echo "Xorg did not start"; tail -20 "$work/Xorg.log"; exit 1; }
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
}
