#!/bin/sh
# Installs the Debian packages the build needs, only those that are missing. Safe to run again.
set -eu
PACKAGES="build-essential cmake ninja-build pkg-config ccache clang-19 libclang-rt-19-dev libgtest-dev libgmock-dev libbenchmark-dev
 libssl-dev openssl ca-certificates zlib1g-dev nlohmann-json3-dev libpugixml-dev libcurl4-openssl-dev libcpp-httplib-dev
 libzip-dev zipcmp zipmerge ziptool uuid-dev libpng-dev libstb-dev libfreetype-dev fonts-ipafont-gothic
 libsdl2-dev libvorbis-dev libmpg123-dev libsndfile1-dev
 libgl1-mesa-dri libegl-mesa0 libegl-dev libgles-dev libepoxy-dev xvfb xauth libtinygltf-dev libglm-dev
 libcairo2-dev libsqlite3-dev xdg-utils libmicrohttpd-dev"
# The game as the handler of its link scheme for this user (quiet when nothing changes).
"$(dirname "$0")/install-desktop-entry.sh" || echo "the desktop entry was not written" >&2
missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
if [ -z "$missing" ]; then
  exit 0
fi
echo "installing:$missing"
SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends $missing
