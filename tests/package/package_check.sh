#!/usr/bin/env bash
# Builds the Debian package (scripts/make_deb.sh), has lintian check it, and proves it the way a
# user meets it: installed with apt (its dependencies resolved from the archive), both installed
# programs run (a short headless run writing its timing log; a captured frame read, as a photo and
# as a video through the installed video decoder), the desktop entry and both manual pages
# checked, then purged, with no file of it left behind. The package is purged even when a step
# fails. Ends with one line, PASS or FAIL.
# Usage: tests/package/package_check.sh (as root, or a user sudo lets install packages)
set -uo pipefail
cd "$(dirname "$0")/../.."

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

work=$(mktemp -d)
installed=0
failed=0
fail() {
  echo "package_check: $*"
  failed=1
}
purge() {
  "${sudo[@]}" apt-get purge -y -qq ostrivan >"$work/purge.log" 2>&1
}
finish() {
  if [ "$installed" -eq 1 ]; then
    purge || cat "$work/purge.log"
  fi
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 130' INT TERM HUP

# The check installs and purges the package; one installed before it belongs to someone else.
if dpkg-query -W -f='${Status}' ostrivan 2>/dev/null | grep -q ' installed$'; then
  echo "package_check: FAIL: the ostrivan package is already installed here; remove it first" \
    "(apt-get purge ostrivan)"
  exit 1
fi

start=$(date +%s)
if ! scripts/make_deb.sh >"$work/make_deb.log" 2>&1; then
  cat "$work/make_deb.log"
  echo "package_check: FAIL: the package did not build"
  exit 1
fi
echo "package_check: the package built in $(($(date +%s) - start)) s"

version=$(sed -n 's/^project(ostrivan VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=build-deb/ostrivan_${version}_$(dpkg --print-architecture).deb
[ -s "$deb" ] || { echo "package_check: FAIL: no $deb"; exit 1; }

# Debian's own checks: no error and no warning.
if ! lintian --fail-on error,warning build-deb/*.changes >"$work/lintian.log" 2>&1; then
  fail "lintian: $(cat "$work/lintian.log")"
fi

# What the package holds: every file is one a user expects (no test program, no build folder),
# and nothing the programs need is missing.
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^$' >"$work/contents"
grep -vxE "/usr(/bin|/lib|/lib/$triplet|/lib/$triplet/ostrivan|/share|/share/applications|/share/icons(/hicolor(/[0-9]+x[0-9]+(/apps)?)?)?|/share/man|/share/man/man1|/share/doc|/share/doc/ostrivan(/docs(/pictures)?)?|/share/lintian|/share/lintian/overrides)?" \
  "$work/contents" |
  grep -vxE "/usr/bin/ostrivan(-read)?|/usr/lib/$triplet/ostrivan/ostrivan-read-(media|images)\.so|/usr/share/applications/ostrivan\.desktop|/usr/share/icons/hicolor/[0-9]+x[0-9]+/apps/ostrivan\.png|/usr/share/man/man1/ostrivan(-read)?\.1\.gz|/usr/share/doc/ostrivan/(README\.md|copyright|changelog\.gz|docs/TIMING\.md|docs/pictures/[a-z0-9-]+\.(png|jpg))|/usr/share/lintian/overrides/ostrivan" \
  >"$work/unexpected"
[ -s "$work/unexpected" ] && fail "files a user would not expect in the package: $(tr '\n' ' ' <"$work/unexpected")"
for file in /usr/bin/ostrivan /usr/bin/ostrivan-read /usr/lib/$triplet/ostrivan/ostrivan-read-media.so \
  /usr/lib/$triplet/ostrivan/ostrivan-read-images.so /usr/share/applications/ostrivan.desktop \
  /usr/share/icons/hicolor/48x48/apps/ostrivan.png /usr/share/man/man1/ostrivan.1.gz \
  /usr/share/man/man1/ostrivan-read.1.gz /usr/share/doc/ostrivan/README.md /usr/share/doc/ostrivan/copyright; do
  grep -qxF "$file" "$work/contents" || fail "the package lacks $file"
done
# The folder the package was built in is named nowhere in what it installs.
mkdir "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
built_in=$PWD/build-deb
if grep -rlF "$built_in" "$work/unpacked" >"$work/build_paths"; then
  fail "the package names its build folder $built_in in: $(tr '\n' ' ' <"$work/build_paths")"
fi

# Which of the package's paths (its shared folders such as /usr/bin) are here before it.
while IFS= read -r path; do
  [ -e "$path" ] && echo "$path"
done <"$work/contents" >"$work/present_before"

# Counted as installed from the moment apt starts: a failure or a signal halfway leaves it to purge.
installed=1
if ! "${sudo[@]}" apt-get install -y -qq --no-install-recommends "./$deb" >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "package_check: FAIL: apt-get could not install $deb"
  exit 1
fi
dpkg -L ostrivan | grep -v '^/\.$' >"$work/files"

# The installed programs.
answer=$(/usr/bin/ostrivan --version 2>&1)
[ "$answer" = "ostrivan $version" ] || fail "ostrivan --version said: $answer"
answer=$(/usr/bin/ostrivan-read --version 2>&1)
[ "$answer" = "ostrivan-read $version" ] || fail "ostrivan-read --version said: $answer"

# A short headless run from a folder of no importance, as a user would start it.
# Frame 80 is past the first second, so its rate is measured and no warning shows.
frames=90
if ! (cd "$work" && OSTRIVAN_PLATFORM=virtual OSTRIVAN_VIRTUAL_FRAMES=$frames OSTRIVAN_CAPTURE="$work/shots" \
  OSTRIVAN_CAPTURE_FRAMES=80 ostrivan --timing-log "$work/timing.log" >"$work/run.out" 2>"$work/run.err"); then
  fail "the installed ostrivan's headless run failed: $(cat "$work/run.err")"
fi
grep -q '^# path: virtual' "$work/timing.log" || fail "the timing log has no path line: $(head -3 "$work/timing.log")"
logged=$(grep -c '^[0-9]' "$work/timing.log")
[ "$logged" -eq "$frames" ] || fail "the timing log holds $logged frames, not $frames"
[ -s "$work/shots/dialog.png" ] || fail "the headless run captured no dialog"

# The captured frame, read as a photo, as a BMP through the installed picture decoder, and as a
# video through the installed video decoder.
shot=$work/shots/frame-000080.png
reading=$(ostrivan-read "$shot" 2>&1)
[[ "$reading" == "$shot: centre clock 00080 00:00:01.333 60.0fps" ]] || fail "ostrivan-read read the frame as: $reading"
ffmpeg -loglevel error -i "$shot" "$work/shot.bmp" || fail "ffmpeg could not make a BMP of the frame"
reading=$(ostrivan-read "$work/shot.bmp" 2>&1)
[[ "$reading" == "$work/shot.bmp: centre clock 00080 00:00:01.333 60.0fps" ]] ||
  fail "ostrivan-read read the BMP as: $reading"
ffmpeg -loglevel error -loop 1 -t 0.1 -i "$shot" -c:v libx264 -pix_fmt yuv420p "$work/clip.mp4" ||
  fail "ffmpeg could not make a video of the frame"
reading=$(ostrivan-read "$work/clip.mp4" 2>&1)
[[ "$reading" == *"clip.mp4#0: centre clock 00080 00:00:01.333 60.0fps"* ]] ||
  fail "ostrivan-read read the video as: $reading"

# The desktop entry and the manual pages as installed.
desktop-file-validate /usr/share/applications/ostrivan.desktop >"$work/desktop.log" 2>&1 ||
  fail "desktop-file-validate: $(cat "$work/desktop.log")"
for page in ostrivan ostrivan-read; do
  if ! MANWIDTH=80 man --warnings -l "/usr/share/man/man1/$page.1.gz" >"$work/$page.man" 2>"$work/$page.warnings" ||
    [ -s "$work/$page.warnings" ]; then
    fail "man -l $page.1.gz: $(cat "$work/$page.warnings")"
  fi
  grep -q "Ostrivan $version" "$work/$page.man" || fail "the manual page $page does not name version $version"
done

# Purged, nothing of it is left: not a file, not a folder of its own, not its dpkg record.
if purge; then
  installed=0
else
  fail "apt-get purge failed: $(cat "$work/purge.log")"
fi
dpkg-query -W ostrivan >/dev/null 2>&1 && fail "dpkg still knows the package after the purge"
# A folder that another package installed along the way (a dependency's) is that package's.
while IFS= read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then
    grep -qxF "$path" "$work/present_before" || dpkg-query -S "$path" >/dev/null 2>&1 || echo "$path"
  fi
done <"$work/files" >"$work/left"
[ -s "$work/left" ] && fail "left after the purge: $(tr '\n' ' ' <"$work/left")"

if [ "$failed" -eq 0 ]; then
  echo "package_check: PASS (built, checked by lintian, installed, run, purged: $(($(date +%s) - start)) s)"
else
  echo "package_check: FAIL"
  exit 1
fi
