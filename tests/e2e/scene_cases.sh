#!/usr/bin/env bash
# End-to-end cases of scene files and autosave through kelpra: a scene with the plug-in's nodes
# saved in one run and opened in the next, a save killed part-way, and an autosave recovered
# after the program was killed. `scene_cases.sh NAME KELPRA TMPDIR`.
set -u
name=$1 kelpra=$2 tmp=$3/$1
rm -rf "$tmp"
mkdir -p "$tmp"
export KELPRA_PREFS="$tmp/prefs"

. "$(dirname "$0")/harness.sh"

nl=$'\n'

# wait_for SECONDS COMMAND...: runs the command every 20 ms until it succeeds; fails after SECONDS.
wait_for() {
  local tries=$(($1 * 50))
  shift
  while ! "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.02
  done
}

case $name in
  scene_with_plugin_nodes_opens_equal_in_a_new_run)
    # A sculpted parent with its identifier, a linked child on the follow deformer with its
    # marker, and the height-map script node with its locked attributes.
    run -c 'polyPlane -w 2 -h 2 -sx 2 -sy 2 -n parent; polyPlane -w 2 -h 2 -sx 1 -sy 1 -n child;
            int $ids[] = `KPPolyCompare -mv child parent`;
            createNode transform -n table; addAttr -ln ids -dt Int32Array table;
            string $set = "setAttr -type Int32Array table.ids " + size($ids);
            for ($i in $ids) $set += " " + $i;
            eval $set;
            deformer -type KPRorAred -n follow child;
            connectAttr parentShape.outMesh follow.parentGeometryIn; connectAttr table.ids follow.mvi[0];
            addAttr -ln isRorArededChild -at bool childShape; setAttr childShape.isRorArededChild 1;
            addAttr -ln KelpraSculptID -sn kpId -dt "string" -h true parentShape;
            setAttr -type "string" parentShape.kpId "0f8fad5b-d9cb-469f-a165-70867728950e";
            move -r 0 0.3 0.1 parent.vtx[8];
            STHeightMap -q "'"$tmp"'/no picture.pgm";
            file -save "'"$tmp"'/a.mel";'
    expect 0 - '^$'
    run -c 'file -open "'"$tmp"'/a.mel"; file -save "'"$tmp"'/b.mel";
            float $p[] = `pointPosition -local child.vtx[3]`;
            print ("|" + `getAttr parentShape.kpId` + "|" + `getAttr childShape.isRorArededChild`
                   + "|" + `getAttr -lock STHeightMapUI.fileName` + "|" + `getAttr STHeightMapUI.fileName`
                   + "|" + $p[1]);
            move -r 0 1 0 parent.vtx[8]; $p = `pointPosition -local child.vtx[3]`;
            print ("|" + $p[1] + "\n");'
    expect 0 "\|0f8fad5b-d9cb-469f-a165-70867728950e\|1\|1\|$tmp/no picture.pgm\|0\.3\|1\.3${nl}\$" '^$'
    # Opened and saved again, the scene file is the same text.
    diff "$tmp/a.mel" "$tmp/b.mel" >/dev/null || { diff "$tmp/a.mel" "$tmp/b.mel"; fail "the re-saved scene differs"; } ;;
  scene_save_killed_part_way_keeps_a_whole_file)
    run --no-plugin -c 'polyPlane -n small; file -save "'"$tmp"'/k.mel";'
    expect 0 - '^$'
    cp "$tmp/k.mel" "$tmp/k.orig"
    "$kelpra" --no-plugin -c 'polyPlane -sx 700 -sy 700 -n big; int $i;
        for ($i = 0; $i < 1000; $i++) file -save "'"$tmp"'/k.mel";' >/dev/null 2>&1 &
    pid=$!
    # Killed just after its first save replaced the file, so in the middle of a later one.
    wait_for 60 eval '! cmp -s "$tmp/k.mel" "$tmp/k.orig"' || { kill -9 $pid; fail "the big scene was never saved"; }
    sleep 0.05
    kill -9 $pid
    wait $pid 2>/dev/null
    run --no-plugin -c 'file -open "'"$tmp"'/k.mel"; print (`ls big`);'
    expect 0 "^big${nl}\$" '^$' ;;
  autosave_is_recovered_after_the_program_is_killed)
    mkfifo "$tmp/input"
    "$kelpra" --no-plugin <"$tmp/input" >"$tmp/first.out" 2>&1 &
    pid=$!
    exec 3>"$tmp/input"
    echo 'optionVar -fv kelpraAutosaveInterval 0.0001; polyPlane -n p; file -save "'"$tmp"'/s.mel";' >&3
    sleep 0.1
    echo 'move -a 0 7.25 0 p.vtx[4];' >&3   # the work the saved scene does not have
    # An autosave falls due after a statement once the interval has passed since the last one.
    # A slow start can hand over all the statements at once, within the interval: statements
    # go on arriving until the autosave holds the move and its note (written after it) names
    # the scene.
    autosave="$tmp/prefs/autosave/autosave-$pid.mel"
    autosaved_move() {
      echo 'print "";' >&3
      grep -q '7\.25' "$autosave" 2>/dev/null && grep -qF "$tmp/s.mel" "$autosave.source" 2>/dev/null
    }
    wait_for 20 autosaved_move || { kill -9 $pid; fail "no autosave with the move: $(cat "$tmp/first.out")"; }
    kill -9 $pid
    wait $pid 2>/dev/null
    exec 3>&-
    [ -e "$autosave" ] || fail "the autosave went with the program"
    run --no-plugin -c 'print "next run\n";'
    expect 0 "An autosave of $tmp/s\.mel from [0-9-]+ [0-9:]+ is newer than the saved scene .*autosave -recover" '^$'
    run --no-plugin -c 'string $from = `autosave -recover`; float $p[] = `pointPosition -local p.vtx[4]`;
                        print ($p[1] + "|" + `file -sceneName` + "\n");'
    expect 0 "(^|${nl})7\.25\|$tmp/s\.mel${nl}\$" '^$'
    # Recovered, the autosave is gone and is offered no more.
    run --no-plugin -c 'print (size(`autosave -list`) + "\n");'
    expect 0 "^0${nl}\$" '^$' ;;
  *)
    echo "unknown case $name"
    exit 2 ;;
esac
