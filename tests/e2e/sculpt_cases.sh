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

case $name in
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
