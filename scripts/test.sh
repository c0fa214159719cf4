#!/usr/bin/env bash
# Installs what is needed, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
tw_install_deps
jobs="$(nproc)"
cmake --preset sanitize
cmake --build --preset sanitize -j "$jobs"
# Many tests spend part of their time waiting (worker periods, timeouts,
# process start-up), so twice as many run at once as there are cores.
ctest --preset sanitize -j "$((jobs * 2))"
