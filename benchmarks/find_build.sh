# Sourced by the benchmark scripts: the build they run, in $build. The one
# PADTRAIL_BUILD names, else the first of build/ (the test command's) and
# build-dev/ (the dev preset's) that holds PROGRAM ($1).
find_build() {
  local program="$1" candidate
  for candidate in ${PADTRAIL_BUILD:+"$PADTRAIL_BUILD"} "$repo/build" "$repo/build-dev"; do
    if [ -x "$candidate/$program" ]; then
      build="$candidate"
      return 0
    fi
  done
  echo "no $program in ${PADTRAIL_BUILD:+$PADTRAIL_BUILD, }build/ or build-dev/: build it first" \
    "(cmake --preset dev && cmake --build build-dev)" >&2
  return 1
}
