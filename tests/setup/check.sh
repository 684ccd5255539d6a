# The set-up tests' one kind of check, sourced by each: `check WHAT COMMAND...`
# runs the command, says "ok: WHAT" or "FAILED: WHAT", and counts the failures
# in $failures; each test ends by failing when any did.
failures=0
check() {
  local what="$1"
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}

# A scratch copy of the tree in folder $1: links to $repo's sources and
# copies of the scripts named after it, so that the scripts' own folder names
# (build-*) land in the scratch folder, never in the tree's.
scratch_tree() {
  local tree="$1" entry script
  shift
  mkdir -p "$tree/scripts"
  for entry in "$repo"/*; do
    case "$(basename "$entry")" in
    scripts | build*) ;;
    *) ln -s "$entry" "$tree/" ;;
    esac
  done
  for script in "$@"; do cp "$repo/scripts/$script" "$tree/scripts/"; done
}
