#!/usr/bin/env bash
# Builds the fuzz targets and runs each one for the given time; exits
# nonzero on the first finding. The evolving corpus lives in
# build/fuzz/work/<target> (seeded from fuzz/corpus/<target>, which is
# never written); crash inputs land in build/fuzz/artifacts/<target>/.
# Copy a crash input into fuzz/regressions/<target>/ once it is fixed.
#
#   fuzz/run.sh <seconds per target> [workers] [target...]
#
# With several workers, each logs to build/fuzz/logs/<target>/fuzz-N.log
# and the executions reported are their sum. FUZZ_NO_BUILD=1 skips the
# build, for several runs started side by side.
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:?usage: fuzz/run.sh <seconds> [workers] [target...]}"
workers="${2:-1}"
shift $(( $# >= 2 ? 2 : 1 ))
targets=("$@")
((${#targets[@]})) || targets=(fuzz_lexer fuzz_bitfield_wire fuzz_bitenum_wire fuzz_text)
out="$root/build/fuzz"

if [[ "${FUZZ_NO_BUILD:-0}" != 1 ]]; then
  "$root/fuzz/build.sh" "$out" || exit 2
fi

status=0
for target in "${targets[@]}"; do
  work="$out/work/$target"
  artifacts="$out/artifacts/$target"
  mkdir -p "$work" "$artifacts" "$root/fuzz/corpus/$target"
  log="$out/$target.log"
  marker="$out/$target.started"
  touch "$marker"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192
        -print_final_stats=1 -artifact_prefix="$artifacts/")
  echo "== $target: ${seconds}s, $workers worker(s), log $log"
  if ((workers > 1)); then
    # Independent workers sharing the corpus directory; a worker that
    # finds something stops, the others go on.
    logs="$out/logs/$target"
    rm -rf "$logs"
    mkdir -p "$logs"
    (cd "$logs" && "$out/$target" "${args[@]}" -jobs="$workers" -workers="$workers" \
       "$work" "$root/fuzz/corpus/$target" >"$log" 2>&1)
    code=$?
    execs=0
    for worker_log in "$logs"/fuzz-*.log; do
      n="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$worker_log" | tail -1 | grep -o '[0-9]*$')"
      [[ -n "$n" ]] || n="$(grep -o '^#[0-9]*' "$worker_log" | tail -1 | tr -d '#')"
      execs=$((execs + ${n:-0}))
      grep -q 'ERROR\|deadly signal\|Test unit written' "$worker_log" && code=1
    done
  else
    "$out/$target" "${args[@]}" "$work" "$root/fuzz/corpus/$target" >"$log" 2>&1
    code=$?
    execs="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$')"
  fi
  echo "   executions: ${execs:-unknown}, exit $code"
  if ((code != 0)) || [[ -n "$(find "$artifacts" -type f -newer "$marker")" ]]; then
    status=1
    echo "   FINDING in $target:"
    grep -hE 'ERROR|SUMMARY|^fuzz_|Test unit written' "$log" "$out/logs/$target"/*.log 2>/dev/null | head -20 | sed 's/^/   /'
  fi
done
exit $status
