# Sourced by the benchmark scripts: the build they run, in $build. The one
# PADTRAIL_BUILD names, else the first of build/ (the test command's) and
# build-dev/ (the dev preset's) that holds PROGRAM ($1).
find_build() {
  local program="$1" candidate candidates=("$repo/build" "$repo/build-dev")
  [ -z "${PADTRAIL_BUILD:-}" ] || candidates=("$PADTRAIL_BUILD")
  for candidate in "${candidates[@]}"; do
    if [ -x "$candidate/$program" ]; then
      build="$candidate"
      return 0
    fi
  done
  echo "no $program in ${candidates[*]}: build it first" \
    "(cmake --preset dev && cmake --build build-dev)" >&2
  return 1
}
