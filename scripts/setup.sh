# Shared by scripts/run and scripts/test: installs what the build needs on Debian 12 and builds.
# Sourced, not run.

XUANSHU_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Everything the build, the program and the tests need, by Debian package name.
XUANSHU_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev libsqlite3-dev sqlite3
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-noto-cjk
  xvfb xauth qt6-svg-dev chromium imagemagick fortunes-zh
  openvanilla-imgeneric-data-zh-cn rime-data-pinyin-simp
  debian-faq-zh-cn maint-guide-zh-cn
)

xuanshu_install_packages() {
  local missing=()
  local p
  for p in "${XUANSHU_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

xuanshu_build() {
  local preset=$1
  cmake --preset "$preset" -S "$XUANSHU_ROOT" >/dev/null
  cmake --build --preset "$preset"
}
