# The set-up tests' one kind of check, sourced by each: `check WHAT COMMAND...`
# runs the command, says "ok: WHAT" or "FAILED: WHAT", and counts the failures
# in $failures; each test ends by failing when any did.
failures=0
check() {
  local what="$1"
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}
