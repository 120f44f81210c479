#!/bin/sh
# cmake --install into a temporary prefix whose program path is over 260 characters long, then
# checks every installed file and runs the installed program: it answers --help and --version,
# and headless it draws the same dialog as the program in the build folder (Version 1.4, fonts
# found), which a version read through a 260-character buffer would show as Version 0.0.
# Usage: install_prefix.sh CMAKE BUILD-FOLDER BUILT-PROGRAM
cmake=$1
build=$2
built=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
FAILED=0
fail() {
    echo "$*"
    FAILED=1
}

long=$work
while [ ${#long} -lt 280 ]; do
    long=$long/a-folder-with-a-rather-long-name
done
prefix=$long/prefix
if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    exit 1
fi
program=$prefix/bin/ostrivan
[ ${#program} -ge 260 ] || fail "the program's path is only ${#program} characters long"

# Every file a desktop needs.
for file in bin/ostrivan share/applications/ostrivan.desktop share/man/man1/ostrivan.1 \
    share/man/man1/ostrivan-read.1 share/doc/ostrivan/README.md; do
    [ -s "$prefix/$file" ] || fail "missing: $file"
done
[ -x "$program" ] || fail "the program is not executable"
desktop-file-validate "$prefix/share/applications/ostrivan.desktop" || fail "the desktop entry is not valid"
grep -qx 'Terminal=false' "$prefix/share/applications/ostrivan.desktop" || fail "the entry asks for a terminal"
for size in 16 32 48; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/ostrivan.png
    shape=$(identify -format '%m %wx%h' "$icon" 2>&1)
    [ "$shape" = "PNG ${size}x${size}" ] || fail "icon ${size}x${size}: $shape"
done
if command -v groff >/dev/null 2>&1; then
    for page in ostrivan ostrivan-read; do
        warnings=$(groff -man -ww -z "$prefix/share/man/man1/$page.1" 2>&1)
        [ -z "$warnings" ] || fail "the manual page $page.1: $warnings"
    done
fi
# Every picture the README shows is installed beside it.
for picture in $(sed -n 's/.*](\(docs\/[^)]*\)).*/\1/p' "$prefix/share/doc/ostrivan/README.md"); do
    [ -s "$prefix/share/doc/ostrivan/$picture" ] || fail "the README shows a missing picture: $picture"
done

# The installed program answers, and its help points at the installed README.
version=$("$program" --version)
[ "$version" = "ostrivan 1.4.2009.215" ] || fail "--version said: $version"
grep -q "^\.TH OSTRIVAN 1 .*\"Ostrivan ${version#ostrivan }\"" "$prefix/share/man/man1/ostrivan.1" ||
    fail "the manual page does not name version ${version#ostrivan }"
"$program" --help >"$work/help" || fail "--help failed"
grep -qF "$prefix/share/doc/ostrivan/README.md" "$work/help" || fail "--help does not name the installed README"

# The installed reader reads a video with the video decoder installed beside it, not the build's.
plugin=$(find "$prefix" -name ostrivan-read-media.so)
[ -n "$plugin" ] || fail "missing: the reader's video decoder ostrivan-read-media.so"
[ -n "$(find "$prefix" -name ostrivan-read-images.so)" ] || fail "missing: the reader's picture decoder ostrivan-read-images.so"
ffmpeg -loglevel error -loop 1 -t 0.1 -i "$prefix/share/doc/ostrivan/docs/pictures/reader-example.jpg" \
    -c:v libx264 -pix_fmt yuv420p "$work/clip.mp4" || fail "ffmpeg could not make a video"
LD_DEBUG=files "$prefix/bin/ostrivan-read" "$work/clip.mp4" >"$work/clip.txt" 2>"$work/clip.err" ||
    fail "the installed reader could not read a video: $(grep -v '^ *[0-9]*:' "$work/clip.err")"
grep -q "clip.mp4#0: left clock" "$work/clip.txt" || fail "the installed reader read: $(head -1 "$work/clip.txt")"
grep -qF "file=$plugin " "$work/clip.err" || fail "the installed reader did not load $plugin"

# Headless, the installed program draws the very dialog the built one does.
for who in built installed; do
    if [ "$who" = built ]; then run=$built; else run=$program; fi
    mkdir -p "$work/$who"
    printf 'dialog key Escape\n' >"$work/$who.script"
    OSTRIVAN_PLATFORM=virtual OSTRIVAN_SCRIPT="$work/$who.script" OSTRIVAN_CAPTURE="$work/$who" \
        "$run" >/dev/null 2>"$work/$who.err" || fail "$who program: exit status $?: $(cat "$work/$who.err")"
done
cmp -s "$work/built/dialog.png" "$work/installed/dialog.png" ||
    fail "the installed program's dialog differs from the built one's"
exit $FAILED
