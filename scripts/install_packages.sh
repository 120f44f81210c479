#!/usr/bin/env bash
# Installs every Debian package Ostrivan builds, runs and tests with.
# Usage: scripts/install_packages.sh
set -euo pipefail

packages=(
  # build
  g++ cmake make pkg-config binutils
  libsdl2-dev libfreetype-dev libfontconfig-dev libpng-dev zlib1g-dev
  libxcb1-dev libxcb-present-dev libxcb-shm0-dev libxcb-xfixes0-dev libxcb-randr0-dev libx11-dev
  # presentation feedback on Wayland: the client library and the protocol's description
  libwayland-dev wayland-protocols
  libcli11-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # the reader: photos decoded with libpng (above) and libjpeg-turbo, geometry and matching with
  # OpenCV (its image codecs for the other photo formats), videos with FFmpeg's libraries
  libjpeg62-turbo-dev libopencv-dev libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
  # live reading: cameras and capture cards through FFmpeg's device inputs (video4linux2)
  libavdevice-dev
  # fuzz targets: clang with libFuzzer
  clang libclang-rt-14-dev
  # run
  fonts-liberation2
  # tests: a real X display without hardware, input driving and screenshots, desktop entry checks
  xvfb xauth xdotool x11-apps x11-utils imagemagick desktop-file-utils groff-base ffmpeg
  # Wayland compositors for the Wayland tests: weston (its X11 and headless backends), and Xwayland
  weston xwayland
  # the X server's core fonts, which SDL's message box draws its text with
  xfonts-base
  # an X server whose modes really switch, with two heads side by side (the dummy driver), and
  # xrandr to read and set them
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  # peak memory and CPU of whole runs (scripts/measure_memory.sh), and finding its child process
  time procps
  # benchmark peer
  libcairo2-dev
  # the Debian package (scripts/make_deb.sh): its build, Debian's checks of it, and man to read
  # its manual pages once installed
  debhelper dpkg-dev lintian man-db
)

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
else
  sudo=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
