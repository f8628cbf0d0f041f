#!/usr/bin/env bash
# The bounded fuzz run of CI: every target for 30 seconds on one core, so
# a regression that the fuzzers find quickly fails the build. Saved crash
# inputs are replayed separately by the unit tests (FuzzRegressions).
#
#   fuzz/ci.sh [seconds]
set -euo pipefail
exec "$(dirname "$0")/run.sh" "${1:-30}" 1
