# Shared by ./play and ./test: installs the Debian packages the build needs
# (only what is missing) and configures and builds one configuration.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

# Packages the build, the tests and the game need.
GAME_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
               libsdl2-dev libx11-dev libgl-dev libgl1-mesa-dri xvfb xauth xfonts-base x11-utils
               libstb-dev libtinygltf-dev libfreetype-dev fonts-dejavu-core xdotool
               libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev imagemagick
               libopenal-dev libsndfile1-dev libmpg123-dev libsecret-1-dev libstrophe-dev mold)

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# build_config DIR BUILD_TYPE [extra cmake args...]
build_config() {
  local dir=$1 type=$2; shift 2
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  fi
  cmake --build "$dir" -j "$JOBS"
}
