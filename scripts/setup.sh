# Shared by scripts/run and scripts/test: installs what the build needs on Debian 12 and builds.
# Sourced, not run.

XUANSHU_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Everything the build, the program and the tests need, by Debian package name.
XUANSHU_PACKAGES=(
  build-essential cmake ninja-build pkg-config python3
  qt6-base-dev libgl-dev libsqlite3-dev sqlite3 libgmp-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-noto-cjk fonts-hanazono
  xvfb xauth qt6-svg-dev chromium imagemagick fortunes-zh
  openvanilla-imgeneric-data-zh-cn rime-data-pinyin-simp
  debian-faq-zh-cn maint-guide-zh-cn opencc
  librsvg2-bin desktop-file-utils lintian debootstrap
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

# Runs every fuzz target of a build (or those named) for SECONDS each, one after the other:
# xuanshu_run_fuzzers PRESET SECONDS [TARGET...], where PRESET is fuzz (optimised, for long runs)
# or asan (the sanitizer build, which builds the targets beside the core tests). Each starts from
# its committed seeds (tests/fuzz/corpus/<target>) and the corpus it grew before
# (build/PRESET/corpus/<target>); a finding is written to build/PRESET/findings/<target>/ and fails
# the run.
xuanshu_run_fuzzers() {
  local build="$XUANSHU_ROOT/build/$1"
  local seconds=$2
  shift 2
  local failed=()
  local bin name
  for bin in "$build"/bin/fuzz_*; do
    name=${bin##*/fuzz_}
    if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
    mkdir -p "$build/corpus/$name" "$build/findings/$name"
    echo "fuzz $name: ${seconds}s"
    if ! ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$bin" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$name/" \
        "$build/corpus/$name" "$XUANSHU_ROOT/tests/fuzz/corpus/$name" \
        >"$build/findings/$name/last.log" 2>&1; then
      failed+=("$name")
      tail -n 40 "$build/findings/$name/last.log" >&2
    fi
    grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb)' \
      "$build/findings/$name/last.log" || true
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found faults in: ${failed[*]}" >&2
    return 1
  fi
}
