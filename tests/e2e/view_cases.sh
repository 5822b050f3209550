#!/usr/bin/env bash
# End-to-end cases of the view commands through the kelpra program: picking with the selection
# tool at a pixel, and bad pointer input failing the run. `view_cases.sh NAME KELPRA TMPDIR` runs
# the case NAME; it fails (status 1) with a report when kelpra's exit status or output differ.
set -u
name=$1 kelpra=$2 tmp=$3/$1
rm -rf "$tmp"
mkdir -p "$tmp"
export KELPRA_PREFS="$tmp/prefs"

out_file=$tmp/out.txt err_file=$tmp/err.txt trim_output=1
kelpra_args=(--no-plugin)
. "$(dirname "$0")/harness.sh"

# Looking straight down at a 10 x 10 plane: the centre pixel is on it, the corner is not.
top_view='viewCamera -position 0 50 0 -aim 0 0 0 -up 0 0 -1 -fov 45;'

case $name in
  view_click_selects_the_object_under_the_pixel)
    run -c "polyPlane -w 10 -h 10; select -cl; $top_view"' viewEvent -press 320 240; viewEvent -release 320 240; print(`ls -sl`); print("|"); viewEvent -press 2 2; viewEvent -release 2 2; print(size(`ls -sl`) + "\n");'
    expect 0 '^pPlane1'$'\n''\|0$' '^$' ;;
  view_stroke_goes_to_the_active_tool)
    run -c "$top_view"' print(`currentCtx` + " " + `viewStroke -step 2 0 0 10 0 10 4` + "\n");'
    expect 0 '^selectSuperContext 9$' '^$' ;;
  view_bad_pointer_input_fails_the_run)
    run -c 'viewStroke 0 0 5 5 6;' -c 'print "not reached";'
    expect 1 '^$' '// Error: .*viewStroke: expected X0 Y0 X1 Y1' ;;
  *)
    echo "unknown case $name"
    exit 2 ;;
esac
