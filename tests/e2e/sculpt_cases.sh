#!/usr/bin/env bash
# End-to-end cases of the sculpt tool through the kelpra program and the real plug-in: strokes
# made with viewEvent and viewStroke, their undo steps, the context command's flags, and
# contextInfo. `sculpt_cases.sh NAME KELPRA TMPDIR` runs the case NAME.
set -u
name=$1 kelpra=$2 tmp=$3/$1
rm -rf "$tmp"
mkdir -p "$tmp"
export KELPRA_PREFS="$tmp/prefs"

out_file=$tmp/out.txt err_file=$tmp/err.txt trim_output=1
. "$(dirname "$0")/harness.sh"

loaded='Kelpra Sculpting Plugin Loaded OK\.'
nl=$'\n'
# A 10 x 10 plane seen from above: the centre pixel (320, 240) is on it, (2, 2) is not. The
# sculpt tool is active with the plane in its cache.
ready='viewCamera -position 0 50 0 -aim 0 0 0 -up 0 0 -1 -fov 45;
       polyPlane -w 10 -h 10 -sx 2 -sy 2 -n ground; select -cl;
       string $c = `KelpraContext`; setToolTo $c; KelpraContext -e -add ground $c;'

# The tool as above on a plane of 4 x 4 faces whose centre vertex is raised by 1, with a linear
# falloff and a brush of radius 3; h reads that vertex's height.
brush='viewCamera -position 0 50 0 -aim 0 0 0 -up 0 0 -1 -fov 45;
       polyPlane -w 10 -h 10 -sx 4 -sy 4 -n ground; select -cl; move -r 0 1 0 ground.vtx[12];
       optionVar -sv KPOption_fallOffRamp "1,0,1,0,1,1" -fv KPOption_radius 3;
       string $c = `KelpraContext`; setToolTo $c; KelpraContext -e -add ground $c; flushUndo;
       proc string h() { float $p[] = `pointPosition -local ground.vtx[12]`; return ($p[1] + " "); }'

# Two planes, the child cached, and a sculpt context named sculptCtx for the link flags.
links='polyPlane -n parent; polyPlane -n child; select -cl; KelpraContext sculptCtx;
       setToolTo sculptCtx; KelpraContext -e -add child sculptCtx;
       global string $gKPAllCachedMeshes[];
       proc string cached() { global string $gKPAllCachedMeshes[];
                              return (stringArrayToString($gKPAllCachedMeshes, ",") + " "); }
       proc string linked() { return (`KelpraContext -q -ls parentShape childShape sculptCtx` + " "); }'

case $name in
  sculpt_link_surface_flags)
    # Linking caches the parent first (stamped with an identifier) and takes the child out of
    # the cache; linking twice keeps one link, so one unlink removes it; once the parent's
    # record is gone the query answers false.
    run -c "$links"' print(cached() + objExists("parentShape.KelpraSculptID") + " ");
            KelpraContext -e -ls parentShape childShape sculptCtx; KelpraContext -e -ls parentShape childShape sculptCtx;
            print(cached() + size(`getAttr parentShape.KelpraSculptID`) + " " + linked());
            KelpraContext -e -uls parentShape childShape sculptCtx; print(linked());
            KelpraContext -e -ls parentShape childShape sculptCtx; print(linked());
            KelpraContext -e -removeAllCache sculptCtx; print(linked() + "\n");'
    expect 0 "^${loaded}\|child\|childShape 0 \|parent\|parentShape 36 1 0 1 0 \$" '^$' ;;
  sculpt_link_flag_missing_an_argument_runs_nothing_after_it)
    run -c "$links"' KelpraContext -e -ls parentShape childShape sculptCtx;' \
        -c 'KelpraContext -e -linkSurface parentShape -unlinkSurface parentShape childShape sculptCtx;' \
        -c 'print "not reached";'
    expect 1 "^${loaded}\$" '// Error: .*KelpraContext'
    run -c "$links"' KelpraContext -e -ls parentShape childShape sculptCtx;' \
        -c 'catch(`KelpraContext -e -linkSurface parentShape -unlinkSurface parentShape childShape sculptCtx`);' \
        -c 'print(`KelpraContext -q -ls parentShape childShape sculptCtx` + "\n");'
    expect 0 "^${loaded}1\$" '.' ;;
  sculpt_strokes_push_and_undo_one_step_each)
    # Push raises the vertex by 1 per stroke, shown at the release; an undo during a stroke
    # moves nothing (undone, the mesh would show the first stroke's 1 before the release).
    run -c "$brush"' viewStroke 320 240 322 240; viewStroke 320 240 322 240; print(h());
            undo; print(h()); undo; print(h()); redo; print(h());
            viewEvent -press 320 240; undo; print(h()); viewEvent -release 320 240;
            print(h() + "\n");'
    expect 0 "^${loaded}3 (// Undo: KelpraToolCmd${nl})2 (// Undo: KelpraToolCmd${nl})1 (// Redo: KelpraToolCmd${nl})2 (// Undo: KelpraToolCmd${nl})2 3 \$" '^$' ;;
  sculpt_undo_after_redo_goes_back_a_stroke)
    # Stroke, undo, redo, undo: the mesh is back where it started, and the next stroke starts
    # from there.
    run -c "$brush"' viewStroke 320 240 322 240; undo; redo; undo; print(h());
            viewStroke 320 240 322 240; print(h() + "\n");'
    expect 0 "^${loaded}(// Undo: KelpraToolCmd${nl})(// Redo: KelpraToolCmd${nl})(// Undo: KelpraToolCmd${nl})1 2 \$" '^$' ;;
  sculpt_shift_alone_smooths_also_over_grab)
    # Shift alone smooths the raised vertex, over push and over grab; shift with control keeps
    # the configured mode: push, inverted by control, and grab, which does not smooth.
    for mode in 0 5; do
      for keys in "-shift" "-shift -ctrl"; do
        run -c "optionVar -iv KPOption_mode $mode; $brush viewStroke $keys 320 240 324 240; print(h());"
        want=0.68; [ "$keys" = "-shift -ctrl" ] && { [ $mode = 0 ] && want=0 || want=1; }
        expect 0 "^${loaded}${want} \$" '^$'
      done
    done ;;
  sculpt_eraser_end_uses_its_own_mode_and_the_mouse_stays_a_mouse)
    # The eraser end is set to no deformation (8); the mouse stroke after it pushes again.
    run -c "optionVar -iv KPOption_tabletAssignEraserTool 8; $brush"'
            viewStroke -tablet 1 0 0 3 320 240 324 240; print(h());
            viewStroke 320 240 324 240; print(h() + "\n");'
    expect 0 "^${loaded}1 2 \$" '^$' ;;
  sculpt_press_on_empty_space_makes_no_undo_step)
    run -c "$ready"' string $before = `undoInfo -q -undoName`;
            print(`viewEvent -press 2 2` + " " + `viewEvent -release 2 2` + " ");
            print((`undoInfo -q -undoName` == $before) + " ");
            print(`viewEvent -press 320 240` + " " + `viewEvent -release 320 240` + " ");
            print(`undoInfo -q -undoName` + "\n");'
    expect 0 "^${loaded}0 0 1 1 1 KelpraToolCmd\$" '^$' ;;
  sculpt_two_strokes_leave_two_undo_steps)
    run -c "$ready"' viewStroke 320 240 330 240; viewStroke 320 250 330 250;
            print(`undoInfo -q -undoName` + " "); undo;
            print(`undoInfo -q -undoName` + " "); undo;
            print(`undoInfo -q -undoName` + "\n");'
    # Undo reports each step it takes on the output.
    expect 0 "^${loaded}KelpraToolCmd // Undo: KelpraToolCmd${nl}KelpraToolCmd // Undo: KelpraToolCmd${nl}(.*)\$" '^$'
    [ "${out##*$nl}" != KelpraToolCmd ] || fail "a third tool step" ;;
  sculpt_context_info_names_the_tool)
    run -c "$ready"' print(`contextInfo -exists $c` + " " + `contextInfo -exists noSuchTool` + " ");
            print(`contextInfo -c $c` + " " + `contextInfo -title $c` + "\n");'
    expect 0 "^${loaded}1 0 KelpraTool Kelpra\$" '^$' ;;
  sculpt_edit_before_the_context_exists_fails)
    run -c 'KelpraContext -e -mask;' -c 'print "not reached";'
    expect 1 "^${loaded}\$" '// Error: VazaDudere Context must be initialized first\.' ;;
  sculpt_query_sculpt_geometry_returns_the_fixed_text)
    run -c "$ready"' print(`KelpraContext -q -sculptGeometry $c` + "|");
            global string $gKPSculptMeshes[]; print($gKPSculptMeshes[0] + "\n");'
    expect 0 "^${loaded}Retrieve sculpt geo in global string array \\\$gKPSculptMeshes\[\]\{ \.\.\. \}\|\|ground\|groundShape\$" '^$' ;;
  sculpt_removing_the_only_cached_mesh_stops_sculpting)
    run -c "$ready"' KelpraContext -e -removeCache groundShape $c;
            print(`viewEvent -press 320 240` + " " + `viewEvent -release 320 240` + " ");
            KelpraContext -e -add ground $c;
            print(`viewEvent -press 320 240` + " " + `viewEvent -release 320 240` + "\n");'
    expect 0 "^${loaded}0 0 1 1\$" '^$' ;;
  sculpt_linked_child_is_refused)
    run -c "$ready"' polyPlane -n child; addAttr -ln isRorArededChild -at bool childShape;
            setAttr childShape.isRorArededChild 1; KelpraContext -e -add child $c;
            global string $gKPAllCachedMeshes[]; print(size($gKPAllCachedMeshes) + "\n");'
    expect 0 "^${loaded}1\$" '^// Warning: Kelpra: cannot sculpt a RorAred Child Mesh; remove the link first\.$' ;;
  *)
    echo "unknown case $name"
    exit 2 ;;
esac
