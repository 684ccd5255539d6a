#!/usr/bin/env bash
# The plugin behaves the same on both systems: one session through the Linux
# runner and, under Wine, through the Windows runner gives a byte-identical
# canvas trace and the same log lines (the path separator apart); a cfg file
# written on either system (LF, or CR LF on Windows) reads back on the other to
# the same values; the pictures of a session (frames, cropped frames, the
# settings page, the animation) are the same files, so the same pixels.
# Expects build/ and build-windows/, WINEPREFIX set and a display (Xvfb).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
linux="$repo/build/padtrail-host"
windows="$repo/build-windows/padtrail-host.exe"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/linux" "$work/windows"

cat >"$work/session.txt" <<'SESSION'
# load, ticks, a jump, frames, settings, unload and load again
wait 0.2
tick 30 -0.7 -0.7 0
frame 1
tick 1 -0.7 -0.7 1
tick 20 0.5 0.25 0
frame 1
console pdt_size 250
console pdt_color_outer_box "#FF000080"
console pdt_history_length 0.5
tick 40 0.333 -0.9 0
frame 2
unload
tick 5 1 1 0
load
wait 0.2
tick 10 -1 0.1 0
frame 1
SESSION

(cd "$work/linux" && "$linux" ../session.txt --data data --trace trace.jsonl --log log.txt >/dev/null)
(cd "$work/windows" && wine "$windows" ../session.txt --data data --trace trace.jsonl \
  --log log.txt >/dev/null)
cmp "$work/linux/trace.jsonl" "$work/windows/trace.jsonl"
diff <(cat "$work/linux/log.txt") <(tr '\\' / <"$work/windows/log.txt" | tr -d '\r')
echo "crosscheck: the same trace ($(wc -l <"$work/linux/trace.jsonl") canvas calls) and log on both"

# The same session's pictures. The encoders are the same releases on both
# systems, so the same pixels make the same bytes; a byte compare says more
# than a pixel compare would.
pictures=(--png-dir frames --settings-png settings.png --animation session.webp)
cropped=(--png-dir cropped --crop 500,100,600,500 --animation cropped.webp)
(cd "$work/linux" && "$linux" ../session.txt --data pictures "${pictures[@]}" >/dev/null &&
  "$linux" ../session.txt --data cropping "${cropped[@]}" >/dev/null)
(cd "$work/windows" && wine "$windows" ../session.txt --data pictures "${pictures[@]}" >/dev/null &&
  wine "$windows" ../session.txt --data cropping "${cropped[@]}" >/dev/null)
compared=0
for picture in frames/*.png cropped/*.png settings.png session.webp cropped.webp; do
  for file in "$work"/linux/$picture; do
    name="${file#"$work/linux/"}"
    cmp "$file" "$work/windows/$name"
    compared=$((compared + 1))
  done
done
test "$(ls "$work/windows/frames" | wc -l)" -eq "$(ls "$work/linux/frames" | wc -l)"
test "$(ls "$work/windows/cropped" | wc -l)" -eq "$(ls "$work/linux/cropped" | wc -l)"
echo "crosscheck: the same $compared pictures on both ($(ls "$work/linux/frames" | wc -l) frames," \
  "$(ls "$work/linux/cropped" | wc -l) cropped, the settings page, two animations)"

# Settings saved on one system, drawn on the other.
printf 'wait 0.2\nconsole pdt_posx 321\nconsole pdt_size 250\nconsole pdt_color_jump_icon "#FF0000FF"\n' \
  >"$work/save.txt"
printf 'wait 0.2\ntick 1 0.5 0.5 1\nframe 1\n' >"$work/show.txt"
(cd "$work/linux" && "$linux" ../save.txt --data saved >/dev/null)
(cd "$work/windows" && wine "$windows" ../save.txt --data saved >/dev/null)
grep -q $'\r$' "$work/windows/saved/cfg/Padtrail.cfg" || {
  echo "crosscheck: the Windows cfg file has no CR LF line ends"
  exit 1
}
cp -r "$work/linux/saved" "$work/windows/from-linux"
cp -r "$work/windows/saved" "$work/linux/from-windows"
(cd "$work/linux" && "$linux" ../show.txt --data saved --trace own.jsonl >/dev/null &&
  "$linux" ../show.txt --data from-windows --trace other.jsonl >/dev/null)
(cd "$work/windows" && wine "$windows" ../show.txt --data from-linux --trace other.jsonl >/dev/null)
cmp "$work/linux/own.jsonl" "$work/linux/other.jsonl"
cmp "$work/linux/own.jsonl" "$work/windows/other.jsonl"
grep -q '"op":"SetPosition","pos":\[196,75\]' "$work/linux/own.jsonl"  # x 321, size 250
echo "crosscheck: a cfg file written on either system reads back on the other"

# Any folder name: the Windows runner takes names outside its code page from
# the command line, and writes them as they are.
mkdir -p "$work/windows/sëssions"
cp "$work/show.txt" "$work/windows/sëssions/sessiön.txt"
(cd "$work/windows" && wine "$windows" "sëssions/sessiön.txt" --data "dätä dir" \
  --trace tråce.jsonl >/dev/null)
(cd "$work/linux" && "$linux" ../show.txt --data fresh --trace fresh.jsonl >/dev/null)
test -f "$work/windows/dätä dir/cfg/Padtrail.cfg"
cmp "$work/linux/fresh.jsonl" "$work/windows/tråce.jsonl"
echo "crosscheck: names outside the code page (dätä dir, tråce.jsonl) work on Windows"
