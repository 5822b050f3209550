#!/usr/bin/env bash
# End-to-end cases of what a kelpra run loads: a batch run maps neither Qt nor OpenGL, even with
# the plug-in; a run that draws loads the render library then and gets its picture, the plug-in's
# drawing included; the sculpt tool loads Qt for its tablet filter. `startup_cases.sh NAME KELPRA TMPDIR` runs the case NAME.
# The dynamic loader names every file it loads (LD_DEBUG=files).
set -u
name=$1 kelpra=$2 tmp=$3/$1
rm -rf "$tmp"
mkdir -p "$tmp"
export KELPRA_PREFS="$tmp/prefs"

out_file=$tmp/out.txt err_file=$tmp/err.txt trim_output=1
. "$(dirname "$0")/harness.sh"

# traced ARGS...: runs kelpra as run does, the loader's report going to $tmp/ld.PID.
traced() {
  rm -f "$tmp"/ld.*
  LD_DEBUG=files LD_DEBUG_OUTPUT="$tmp/ld" "$kelpra" "$@" </dev/null >"$out_file" 2>"$err_file"
  rc=$?
  out=$(cat "$out_file")
  err=$(cat "$err_file")
}
# The libraries the traced run loaded, one name a line.
loaded() { cat "$tmp"/ld.* | sed -n 's/.*file=\([^ ]*\) .*/\1/p' | sed 's#.*/##' | sort -u; }
gui_libraries='^(libQt5|libOpenGL|libGL|libEGL|libicu|libKelpraRender)'

case $name in
  batch_run_maps_neither_qt_nor_opengl)
    for args in --no-plugin ''; do
      traced $args -c 'polyPlane -w 2 -h 2; print (size(`ls -type mesh`) + "\n");'
      expect_rc 0
      [[ $out =~ 1$ ]] || fail "the run did not work ($args)"
      loaded | grep -q '^libKelpraHost' || fail "LD_DEBUG named no library ($args)"
      if loaded | grep -E -q "$gui_libraries"; then
        fail "a batch run ($args) loaded: $(loaded | grep -E "$gui_libraries" | tr '\n' ' ')"
      fi
    done ;;
  snapshot_loads_the_render_library_and_draws)
    # A plane seen from above fills the middle of the picture; the corner shows the background.
    traced --no-plugin -c 'polyPlane -w 10 -h 10; viewCamera -position 0 50 0 -aim 0 0 0 -up 0 0 -1 -fov 45;' \
        -c "print (\`viewSnapshot -file \"$tmp/view.png\"\` + \"\\n\");"
    expect_rc 0
    [[ $out == "$tmp/view.png" ]] || fail "viewSnapshot did not return the file name"
    loaded | grep -q '^libKelpraRender' || fail "the render library was not loaded"
    centre=$(convert "$tmp/view.png" -format '%[pixel:p{320,240}]' info:)
    corner=$(convert "$tmp/view.png" -format '%[pixel:p{2,2}]' info:)
    [ "$centre" != "$corner" ] || fail "the plane was not drawn (centre $centre, corner $corner)" ;;
  sculpt_tool_loads_qt_and_its_filter_takes_tablet_readings)
    # The pen's eraser end is set to move nothing (mode 8): only the tablet filter, a Qt object
    # from the plug-in's Qt library, tells the tool that the eraser end is in use.
    traced -c 'viewCamera -position 0 50 0 -aim 0 0 0 -up 0 0 -1 -fov 45;
        polyPlane -w 10 -h 10 -sx 4 -sy 4 -n ground; select -cl; move -r 0 1 0 ground.vtx[12];
        optionVar -iv KPOption_tabletAssignEraserTool 8;
        optionVar -sv KPOption_fallOffRamp "1,0,1,0,1,1" -fv KPOption_radius 3;
        string $c = `KelpraContext`; setToolTo $c; KelpraContext -e -add ground $c;
        proc string h() { float $p[] = `pointPosition -local ground.vtx[12]`; return ($p[1] + " "); }
        viewStroke -tablet 1 0 0 3 320 240 324 240; print(h());
        viewStroke 320 240 324 240; print(h() + "\n");'
    expect 0 '1 2 $' '^$'
    for library in KelpraPluginQt.so libQt5Core.so libKelpraRender.so; do
      loaded | grep -q "^$library" || fail "$library was not loaded"
    done ;;
  plugin_feedback_is_drawn_in_both_viewports)
    # The brush's vertex points over the plane: drawn by the plug-in through the host's OpenGL
    # function table (legacy) and by its draw override (Viewport 2.0), in the render library
    # loaded for the first picture.
    traced -c "viewCamera -position 0 50 0 -aim 0 0 0 -up 0 0 -1 -fov 45;
        polyPlane -w 10 -h 10 -sx 8 -sy 8 -n ground; select -cl;
        viewSnapshot -file \"$tmp/plain.png\"; viewSnapshot -viewport2 -file \"$tmp/plain2.png\";
        optionVar -fv KPOption_radius 3 -fv KPOption_spacing 0.5 -fv KPOption_vertexSize 5
                  -sv KPOption_fallOffRamp \"1,0,1,0,1,1\";
        string \$c = \`KelpraContext\`; setToolTo \$c; KelpraContext -e -add ground \$c;
        viewEvent -move 300 250;
        viewSnapshot -file \"$tmp/legacy.png\"; viewSnapshot -viewport2 -file \"$tmp/vp2.png\";"
    expect_rc 0
    cmp -s "$tmp/plain.png" "$tmp/plain2.png" || fail "the plane alone differs between the viewports"
    ! cmp -s "$tmp/plain.png" "$tmp/legacy.png" || fail "no brush feedback in the legacy viewport"
    ! cmp -s "$tmp/plain2.png" "$tmp/vp2.png" || fail "no brush feedback in Viewport 2.0"
    loaded | grep -q '^libKelpraRender' || fail "the render library was not loaded" ;;
  *)
    echo "unknown case $name"
    exit 2 ;;
esac
