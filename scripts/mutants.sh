#!/usr/bin/env bash
# Mutation testing: see scripts/mutants.py, or run it with --help.
set -euo pipefail
exec python3 "$(dirname "$0")/mutants.py" "$@"
