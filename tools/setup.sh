#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quelvarine need.
set -euo pipefail
packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev clang-format
  # the linker the test command links with: the fuzz targets and the benchmarks each hold the whole engine
  lld
  # libraries the engine links
  libsdl2-dev zlib1g-dev libpng-dev libfmt-dev nlohmann-json3-dev libsodium-dev libimgui-dev liblzf-dev
  libglm-dev
  libstb-dev
  # the legacy renderer: the GLU header, and the library it loads for mipmaps
  libglu1-mesa-dev libglu1-mesa
  # tracker modules (MOD, S3M, XM, IT) for music
  libxmp-dev
  # add-on downloads from a server's web mirror
  libcurl4-openssl-dev
  libdivide-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev libtbb-dev libssl-dev
  # the Vorbis encoder makes Ogg fixtures, its decoder and libsamplerate are references
  libvorbis-dev libsamplerate0-dev
  # the password hash's references: the Argon2 tool made the tests' digests, the library is a benchmark's
  argon2 libargon2-dev
  # reference tools the tests and benchmarks run: zip checking, archive listing
  unzip python3
  # a display for window and GL tests
  xvfb xauth libgl1-mesa-dri libgl-dev
  # the play test presses keys through the X server (XTest)
  libxtst-dev
  # black-box reference for the script compiler's listings and the script
  # interpreter (run, never read); time measures its peak memory
  lua5.1 time
  # node builder for the base data set's maps (run, never read)
  zdbsp
  # the recordings' checkers: a GIF decoder for the GIF writer's tests, PNG checking
  libgif-dev pngcheck
  # WebM video: the VP8 and Vorbis encoders, Ogg packets, libyuv's scaling and colour conversion
  libvpx-dev libogg-dev libyuv-dev
  # the WebM files' checkers: libwebm's parser (tests only), ffprobe and mkvinfo
  libwebm-dev ffmpeg mkvtoolnix
  # the offline network tests: a network namespace with only its loopback device (unshare, ip)
  util-linux iproute2
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
