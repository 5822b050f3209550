#!/usr/bin/env bash
# End-to-end cases of the brushes through the kelpra program and the real plug-in: one dab or a
# stroke made with viewEvent and viewStroke on a plane seen from above, in each mode, mirrored
# in object and world space on a turned mesh, grabbed, and walked back and forth through undo.
# `brush_cases.sh NAME KELPRA TMPDIR` runs the case NAME.
set -u
name=$1 kelpra=$2 tmp=$3/$1
rm -rf "$tmp"
mkdir -p "$tmp"
export KELPRA_PREFS="$tmp/prefs"

out_file=$tmp/out.txt err_file=$tmp/err.txt trim_output=1
. "$(dirname "$0")/harness.sh"

loaded='Kelpra Sculpting Plugin Loaded OK\.'
# A 10 x 10 plane of 20 x 20 faces seen from above; one pixel is 0.0863 units, pixel (343, 240)
# is world (1.985, 0, 0), next to vertex 224 at (2, 0, 0). Brush radius 1, falloff falling
# linearly from 1 at the centre to 0 at the rim, strength 1.
# kpNear M X Z: the world position of the vertex of M nearest (X, Z) across the ground plane.
setup='global proc float[] kpNear(string $m, float $x, float $z) {
         int $n = `polyEvaluate -v $m`; float $best[]; float $bd = 1e9;
         for ($i = 0; $i < $n; $i++) {
           float $p[] = `pointPosition ($m + ".vtx[" + $i + "]")`;
           float $d = ($p[0] - $x) * ($p[0] - $x) + ($p[2] - $z) * ($p[2] - $z);
           if ($d < $bd) { $bd = $d; $best = $p; } }
         return $best; }
       global proc float kpY(int $i) { float $p[] = `pointPosition ("ground.vtx[" + $i + "]")`; return $p[1]; }
       global proc float kpX(int $i) { float $p[] = `pointPosition ("ground.vtx[" + $i + "]")`; return $p[0]; }
       global proc float kpZ(int $i) { float $p[] = `pointPosition ("ground.vtx[" + $i + "]")`; return $p[2]; }
       global proc int kpMoved() { int $n = `polyEvaluate -v ground`; int $k = 0;
         for ($i = 0; $i < $n; $i++) if (kpY($i) != 0) $k++; return $k; }
       viewCamera -position 0 50 0 -aim 0 0 0 -up 0 0 -1 -fov 45;
       polyPlane -w 10 -h 10 -sx 20 -sy 20 -n ground; select -cl;
       optionVar -sv KPOption_fallOffRamp "1,0,1,0,1,1" -fv KPOption_radius 1 -fv KPOption_value 1;'
ready='string $c = `KelpraContext`; setToolTo $c; KelpraContext -e -add ground $c;'
dab='viewEvent -press 343 240; viewEvent -release 343 240;'

case $name in
  brush_push_follows_the_falloff_and_control_pulls)
    run -c "$setup$ready$dab"' print(kpY(224) + " " + kpY(225) + " " + kpY(226) + " " + kpX(224) + "|");
            viewEvent -press 343 240 -ctrl; viewEvent -release 343 240 -ctrl; print(kpY(224) + "\n");'
    # 1 - 0.015 at the vertex next to the hit, 1 - 0.515 half a unit on, nothing past the rim;
    # then pulled back by the same amount.
    expect 0 "^${loaded}0\.98[0-9]* 0\.48[0-9]* 0 2\|-?0(\.0+[0-9]*)?(e-[0-9]+)?\$" '^$' ;;
  brush_first_dab_is_measured_from_the_origin)
    run -c "$setup"' optionVar -fv KPOption_spacing 3;'"$ready$dab"' print(kpMoved() + " ");
            viewEvent -press 366 240; viewEvent -release 366 240; print(kpMoved() + "\n");'
    # A press 1.985 units from the origin is closer than the spacing of 3; one at 3.97 is not.
    expect 0 "^${loaded}0 [1-9][0-9]*\$" '^$' ;;
  brush_smooth_lowers_a_bump)
    # The press meets the bump near its top, so the radius is 1.5 to reach the neighbours.
    run -c "$setup"' move -r 0 1 0 ground.vtx[224]; optionVar -iv KPOption_mode 1 -fv KPOption_radius 1.5;'"$ready$dab"'
            print((kpY(224) < 1) + " " + (kpY(224) > 0.5) + " " + (kpY(223) > 0) + "\n");'
    expect 0 "^${loaded}1 1 1\$" '^$' ;;
  brush_bulge_raises_along_the_normal)
    run -c "$setup"' optionVar -iv KPOption_mode 2 -fv KPOption_bulgeScale 0.5;'"$ready$dab"'
            print(kpY(224) + " " + kpX(224) + "\n");'
    expect 0 "^${loaded}0\.49[0-9]* 2\$" '^$' ;;
  brush_flatten_pulls_towards_the_plane_through_the_centre)
    run -c "$setup"' move -r 0 1 0 ground.vtx[224]; optionVar -iv KPOption_mode 3 -fv KPOption_flatScale 1 -fv KPOption_radius 1.5;'"$ready$dab"'
            print((kpY(223) > 0) + " " + (kpY(225) > 0) + " " + (kpY(224) <= 1) + "\n");'
    expect 0 "^${loaded}1 1 1\$" '^$' ;;
  brush_pinch_draws_towards_the_centre)
    run -c "$setup"' optionVar -iv KPOption_mode 4 -fv KPOption_pinchScale 0.5;'"$ready$dab"'
            print((kpX(225) < 2.5) + " " + (kpX(223) > 1.5) + " " + kpY(225) + " " + kpMoved() + "\n");'
    expect 0 "^${loaded}1 1 0 0\$" '^$' ;;
  brush_mask_paint_freezes_and_control_frees)
    run -c "$setup"' optionVar -sv KPOption_fallOffRamp "1,0,1" -iv KPOption_useMask 1 -iv KPOption_mode 6;'"$ready$dab"'
            print(kpMoved() + " "); optionVar -iv KPOption_mode 0;'"$dab"' print(kpY(224) + " ");
            optionVar -iv KPOption_mode 6; viewEvent -press 343 240 -ctrl; viewEvent -release 343 240 -ctrl;
            optionVar -iv KPOption_mode 0;'"$dab"' print(kpY(224) + "\n");'
    # Painting moves nothing; the painted place then holds still; unmasked, it is pushed.
    expect 0 "^${loaded}0 0 1\$" '^$' ;;
  brush_smear_follows_the_stroke)
    run -c "$setup"' optionVar -iv KPOption_mode 7 -fv KPOption_smearScale 0.2;'"$ready$dab"'
            print(kpX(224) + " "); viewStroke 330 240 360 240; print((kpX(224) > 2) + " " + (abs(kpY(224)) < 1e-9) + "\n");'
    # The first dab of a stroke has no direction yet; along the stroke vertices follow in +x.
    expect 0 "^${loaded}2 1 1\$" '^$' ;;
  brush_mode_eight_moves_nothing)
    run -c "$setup"' optionVar -iv KPOption_mode 8;'"$ready"' viewStroke 300 240 360 240; print(kpMoved() + "\n");'
    expect 0 "^${loaded}0\$" '^$' ;;
  brush_vector_types_on_a_turned_mesh)
    # The plane tilted 30 degrees about X. Type 1 pushes along the mesh's own Y axis, type 3
    # towards the viewer (world +Y here), type 7 not at all.
    for t in 1 3 7; do
      run -c "$setup"' setAttr ground.rotateX 30; optionVar -iv KPOption_vectorType '"$t;$ready"'
              viewEvent -press 343 240; viewEvent -release 343 240;
              print(kpY(224) + " " + kpZ(224) + " " + (abs(kpZ(224)) < 1e-6) + "\n");'
      # Vertex 224 lies on the tilt axis at (2, 0, 0); its falloff is 0.985.
      case $t in
        1) expect 0 "^${loaded}0\.85[0-9]* -?0\.49[0-9]* 0\$" '^$' ;;
        3) expect 0 "^${loaded}0\.98[0-9]* .* 1\$" '^$' ;;
        7) expect 0 "^${loaded}0 0 1\$" '^$' ;;
      esac
    done ;;
  brush_mirrors_across_the_meshs_own_plane_or_the_worlds)
    # The plane turned 90 degrees about Y and moved to x = 3: its own x = 0 plane is world
    # z = 0. A press at world (5, 0, 2) is mirrored to (5, 0, -2) in object space and to
    # (-5, 0, 2), off the plane, in world space.
    for space in 0 1; do
      run -c "$setup"' setAttr ground.rotateY 90; move 3 0 0 ground;
              optionVar -iv KPOption_reflectAxisX 1 -iv KPOption_reflectSpace '"$space;$ready"'
              viewEvent -press 378 217; viewEvent -release 378 217;
              float $hit[] = kpNear("ground", 5, 2); float $mirror[] = kpNear("ground", 5, -2);
              float $world[] = kpNear("ground", -2, 2);
              print(($hit[1] > 0.5) + " " + ($mirror[1] > 0.5) + " " + ($world[1] != 0) + "\n");'
      if [ "$space" = 0 ]; then expect 0 "^${loaded}1 1 0\$" '^$'; else expect 0 "^${loaded}1 0 0\$" '^$'; fi
    done ;;
  brush_grab_carries_the_region_with_the_pointer)
    run -c "$setup"' optionVar -iv KPOption_mode 5;'"$ready"' viewStroke 343 240 343 263;
            print(kpZ(224) + " " + kpX(224) + " " + kpY(224) + " " + kpZ(226) + "\n");'
    # 23 pixels down the screen carry the grab point 1.985 units towards -z (at the depth where
    # it was picked up, so a little up the view's ray too); the vertex next to it follows by its
    # falloff 0.985, the one past the rim stays.
    expect 0 "^${loaded}-1\.95[0-9]* 1\.99[0-9]* 0\.0[0-9]* 0\$" '^$' ;;
  brush_undo_and_redo_walk_over_three_strokes)
    run -c "$setup$ready"' proc float kpSum() { return kpY(224) + kpY(220) + kpY(203) + kpY(245); }
            viewStroke 300 240 340 240; float $one = kpSum();
            viewStroke 300 250 340 250; viewStroke 300 230 340 230; float $all = kpSum();
            undo; undo; string $r = (abs(kpSum() - $one) < 1e-6) + " "; undo; $r += kpMoved() + " ";
            redo; $r += (abs(kpSum() - $one) < 1e-6) + " "; redo; redo;
            $r += (abs(kpSum() - $all) < 1e-6) + " " + ($all > $one); print("\nwalk " + $r + "\n");'
    # Each undo and redo names the tool step on the output before the walk's summary.
    expect 0 "walk 1 0 1 1 1\$" '^$' ;;
  *)
    echo "unknown case $name"
    exit 2 ;;
esac
