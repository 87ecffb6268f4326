# Shared by the scripts: where the clone is, and the compiler cache.
QK_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_DIR="${CCACHE_DIR:-/var/cache/quorvik-ccache}"
export CCACHE_BASEDIR="$QK_ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-10G}"
mkdir -p "$CCACHE_DIR" 2>/dev/null || export CCACHE_DIR="$HOME/.cache/quorvik-ccache"
QK_JOBS="${QK_JOBS:-$(nproc)}"

# The optimised configuration (the release, -O2) with the tests and the
# benchmarks, in build-bench/: scripts/bench builds and runs it, and
# scripts/test compiles its test code.
qk_configure_bench() {
  cmake -S "$QK_ROOT" -B "$QK_ROOT/build-bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQK_BENCH=ON -DQK_TESTS=ON
}
