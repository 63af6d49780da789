#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the resource volume
# need. Quick when everything is already there.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config python3
  qt6-base-dev libcjson-dev libfreetype-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev        # libFuzzer and sanitizers
  xvfb xauth x11-utils            # real-window tests
  imagemagick                     # screenshots of the real window (import)
  dpkg-dev                        # the Debian package's dependencies (dpkg-shlibdeps)
  desktop-file-utils              # checks the installed menu entry
  debootstrap                     # a clean Debian 12 root for the package's install test
  socat iproute2 util-linux       # pseudo-terminals, private network namespaces
  # resource volume: FAT tools, the UI font and its subsetter
  mtools dosfstools python3-fonttools python3-pil fonts-droid-fallback
  fonts-roboto-unhinted fonts-material-design-icons-iconfont fonts-materialdesignicons-webfont
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
