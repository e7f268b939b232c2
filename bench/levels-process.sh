#!/usr/bin/env bash
# A small `vantrel-levels solve` as a whole process beside /bin/true, in the same run: the tool is
# mostly process start for such a level, so its start is what this measures. Prints the median of each
# over ROUNDS rounds of RUNS runs, taken in turn, and their ratio (goal: at most 1.1).
# Usage: bench/levels-process.sh [BUILD_DIR] [RUNS] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
runs="${2:-300}"
rounds="${3:-7}"
tool="$build/tools/vantrel-levels"
level="assets/levels/ordered/001-first-steps.level"
[ -x "$tool" ] || { echo "levels-process: $tool is not built" >&2; exit 1; }

loop() {  # the wall time of $runs runs of the command, in microseconds
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < runs; ++i)); do "$@" >/dev/null; done
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}

tools=() trues=()
for ((r = 0; r < rounds; ++r)); do
  tools+=("$(loop "$tool" solve "$level")")
  trues+=("$(loop /bin/true "$level")")
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
t=$(median "${tools[@]}")
b=$(median "${trues[@]}")
echo "vantrel-levels solve (small level): $((t / runs)) us per process"
echo "/bin/true:                          $((b / runs)) us per process"
awk -v t="$t" -v b="$b" 'BEGIN { printf "ratio: %.2f (goal <= 1.10)\n", t / b }'
