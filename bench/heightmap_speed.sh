#!/usr/bin/env bash
# Speed of picture conversion through `kelpra -c 'STHeightMap -convertimage IN OUT'` against
# ImageMagick `convert`, netpbm (pamtotiff, tifftopnm, pnmtopnm) and libtiff's own ppm2tiff
# (uncompressed, as kelpra writes), in one run on the same files:
#   1. 4096 x 4096 16-bit binary PGM -> 16-bit TIFF
#   2. that TIFF -> binary PGM
#   3. the same picture as text PGM (P2) -> binary PGM (P5)
# Each command runs RUNS times (default 5), the commands of a row taking turns, so that a change
# in the machine's load falls on all of them alike; the median wall time counts (STAT=best: the
# best). The ratio is kelpra's time over the fastest peer's: below 1 is faster. ppm2tiff
# (libtiff-tools) is optional: without it its column shows "-". The columns "first" are one
# more run of kelpra and of netpbm after a pause of PAUSE seconds (default 3): on virtual
# machines that hand freed memory back to their host, a run's fresh memory costs more then than
# in back-to-back runs (PAUSE=0 leaves them out).
#
# usage: bench/heightmap_speed.sh [KELPRA] [WORKDIR]
#   KELPRA   the kelpra program (default: build/bin/kelpra beside this script's checkout)
#   WORKDIR  where the pictures go (default: a new temporary folder, removed at the end)
# The plug-in is found as kelpra finds it (KELPRA_PLUGIN_PATH, then the build's plug-in folder).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
kelpra=${1:-$here/../build/bin/kelpra}
runs=${RUNS:-5}
stat=${STAT:-median}
pause=${PAUSE:-3}
side=${SIDE:-4096}
if [ $# -ge 2 ]; then
  work=$2
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
for tool in convert pamtotiff tifftopnm pnmtopnm pnmtoplainpnm; do
  command -v "$tool" >/dev/null || { echo "heightmap_speed: $tool is missing (imagemagick, netpbm)" >&2; exit 2; }
done
have_ppm2tiff=0
command -v ppm2tiff >/dev/null && have_ppm2tiff=1
[ -x "$kelpra" ] || { echo "heightmap_speed: no kelpra at $kelpra" >&2; exit 2; }
export KELPRA_PREFS=$work/prefs

# once CMD...: the wall time of one run, in seconds. The files written before are put on the disk
# first (not timed), so that no run waits behind the write-back of an earlier one's.
once() {
  local start end
  sync
  start=$(date +%s.%N)
  "$@" >/dev/null 2>"$work/last.err" || { cat "$work/last.err" >&2; echo "heightmap_speed: failed: $*" >&2; exit 1; }
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

# summary TIME...: their median (STAT=best: the smallest), to the millisecond.
summary() {
  local sorted
  sorted=$(printf '%s\n' "$@" | sort -g)
  if [ "$stat" = best ]; then
    printf '%.3f' "$(head -n 1 <<<"$sorted")"
  else
    printf '%.3f' "$(sed -n "$((($# + 1) / 2))p" <<<"$sorted")"
  fi
}

# The pictures: random 16-bit samples (the worst case for the text form), as P5 and P2.
{ printf 'P5\n%d %d\n65535\n' "$side" "$side"; head -c $((side * side * 2)) /dev/urandom; } >"$work/in.pgm"
pnmtoplainpnm "$work/in.pgm" >"$work/in-text.pgm"
# The common TIFF input: one strip of 16-bit grey, as the height-map command writes it.
pamtotiff "$work/in.pgm" >"$work/in.tif"

kelpra_convert() { "$kelpra" -c "STHeightMap -convertimage \"$1\" \"$2\""; }
netpbm_to_tiff() { pamtotiff "$1" >"$2"; }
# -byrow keeps all 16 bits of each sample (without it, tifftopnm keeps 8 of them), as kelpra does.
netpbm_to_pgm() { tifftopnm -byrow "$1" >"$2"; }
netpbm_text_to_raw() { pnmtopnm "$1" >"$2"; }
libtiff_to_tiff() { ppm2tiff -c none "$1" "$2"; }

# first_time CMD...: the wall time of one run after a pause, or "-" without a pause.
first_time() {
  if [ "$pause" = 0 ]; then printf -- '-'; return; fi
  sleep "$pause"
  printf '%.3f' "$(once "$@")"
}

startup_times=()
for _ in $(seq "$runs"); do startup_times+=("$(once "$kelpra" -c 'print ""')"); done
printf 'kelpra start-up and plug-in load alone: %ss (included in its times below)\n\n' \
  "$(summary "${startup_times[@]}")"
printf '%-34s %8s %10s %8s %8s %8s %8s %8s\n' "conversion ($side x $side)" kelpra convert netpbm ppm2tiff \
  ratio first "netpbm first"

magick_convert() { convert "$1" -depth 16 "$2"; }

# compare LABEL INPUT EXT NETPBM_FUNCTION [LIBTIFF_FUNCTION]: one row of the table, for INPUT
# converted to a file of extension EXT (k.EXT, c.EXT, n.EXT, l.EXT in the work folder) by
# kelpra, ImageMagick, netpbm and, where it has a tool for the job, libtiff, taking turns.
compare() {
  local label=$1 in=$2 ext=$3 peer=$4 libtiff=${5:-} k c n l=- f nf fastest i
  local tools=(kelpra_convert magick_convert "$peer") names=(k c n)
  if [ -n "$libtiff" ] && [ "$have_ppm2tiff" = 1 ]; then
    tools+=("$libtiff")
    names+=(l)
  fi
  local times=("" "" "" "")
  for _ in $(seq "$runs"); do
    for i in "${!tools[@]}"; do
      times[i]+="$(once "${tools[i]}" "$in" "$work/${names[i]}.$ext") "
    done
  done
  # shellcheck disable=SC2086 # the lists are split into their times on purpose
  {
    k=$(summary ${times[0]})
    c=$(summary ${times[1]})
    n=$(summary ${times[2]})
    [ ${#tools[@]} -lt 4 ] || l=$(summary ${times[3]})
  }
  f=$(first_time kelpra_convert "$in" "$work/k.$ext")
  nf=$(first_time "$peer" "$in" "$work/n.$ext")
  fastest=$(echo "if ($c < $n) $c else $n" | bc -l)
  [ "$l" = - ] || fastest=$(echo "if ($l < $fastest) $l else $fastest" | bc -l)
  printf '%-34s %8s %10s %8s %8s %8.2f %8s %8s\n' "$label" "$k" "$c" "$n" "$l" \
    "$(echo "$k / $fastest" | bc -l)" "$f" "$nf"
}

compare "16-bit P5 -> 16-bit TIFF" "$work/in.pgm" tif netpbm_to_tiff libtiff_to_tiff
compare "16-bit TIFF -> 16-bit P5" "$work/in.tif" pgm netpbm_to_pgm
compare "16-bit P2 -> 16-bit P5" "$work/in-text.pgm" raw.pgm netpbm_text_to_raw

# Same sizes as the peers' outputs (the command's convert turns the rows upside down).
for f in k.tif:n.tif k.pgm:n.pgm k.raw.pgm:n.raw.pgm; do
  a=${f%%:*} b=${f##*:}
  [ "$(stat -c %s "$work/$a")" -ge $((side * side * 2)) ] || { echo "heightmap_speed: $a is too small" >&2; exit 1; }
done
