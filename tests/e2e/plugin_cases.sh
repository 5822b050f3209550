#!/usr/bin/env bash
# End-to-end cases of the Kelpra plug-in in the kelpra program: loading at start, unloading and
# loading again, and a load without the shelf scripts. `plugin_cases.sh NAME KELPRA TMPDIR`.
set -u
name=$1 kelpra=$2 tmp=$3
mkdir -p "$tmp"
export KELPRA_PREFS="$tmp/$name-prefs"
rm -rf "$KELPRA_PREFS"

. "$(dirname "$0")/harness.sh"

nl=$'\n'
case $name in
  plugin_loads_at_start_and_publishes_its_version)
    run -c 'print ("|" + `optionVar -q "VTKPInfo_MLLVersion"` + "|" + `optionVar -q "VTKPInfo_MLLBuildDate"` + "|" + exists("STHeightMap") + "\n");' \
        -c 'print (`optionVar -q "VTKPInfo_ProgramInstallPath"` + "\n");'
    expect 0 "^Kelpra Sculpting Plugin Loaded OK\.\|v1\.0025\|07-22-2014\|1${nl}/.+/${nl}\$" '^$' ;;
  plugin_unloads_and_loads_again)
    run -c 'unloadPlugin KelpraPlugin; print ("|" + exists("STHeightMap"));' \
        -c 'loadPlugin KelpraPlugin; print ("|" + exists("STHeightMap") + "\n");'
    expect 0 "^Kelpra Sculpting Plugin Loaded OK\.\|0Kelpra Sculpting Plugin Loaded OK\.\|1${nl}\$" '^$' ;;
  plugin_without_shelf_scripts_does_not_load)
    mkdir -p "$tmp/empty-install"
    KELPRA_INSTALL_PATH="$tmp/empty-install" run -c 'print (exists("STHeightMap") + "\n");'
    expect 0 "^0${nl}\$" "Missing or Corrupt MEL Files:${nl}\"$tmp/empty-install/scripts/VTCreateShelfUI.mel\"" ;;
  plugin_child_follows_parent_through_matched_ids)
    # The child plane is matched to the parent's vertices, follows a parent vertex that moves,
    # and is back at its own position once the id table is disconnected. One -c: one scope.
    run -c 'polyPlane -w 2 -h 2 -sx 2 -sy 2 -n parent; polyPlane -w 2 -h 2 -sx 1 -sy 1 -n child;
            move -r 0 0.25 0 child.vtx[0:3]; int $ids[] = `KPPolyCompare -mv child parent`;
            createNode transform -n table; addAttr -ln ids -dt Int32Array table;
            string $set = "setAttr -type Int32Array table.ids " + size($ids);
            for ($i in $ids) $set += " " + $i;
            eval $set;
            deformer -type KPRorAred -n follow child;
            connectAttr parentShape.outMesh follow.parentGeometryIn; connectAttr table.ids follow.mvi[0];
            move -r 0 1 0 parent.vtx[8]; float $p[] = `pointPosition -local child.vtx[3]`;
            print ("|" + $ids[0] + " " + $ids[1] + " " + $ids[2] + " " + $ids[3] + "|" + $p[1]);
            disconnectAttr table.ids follow.mvi[0]; $p = `pointPosition -local child.vtx[3]`;
            print ("|" + $p[1] + "\n");'
    expect 0 "^Kelpra Sculpting Plugin Loaded OK\.\|0 2 6 8\|1\|0\.25${nl}\$" '^$' ;;
  demo_runs_and_writes_its_files)
    # The README's demo: it must run clean and write the files it says it wrote.
    mkdir -p "$tmp/demo"
    rm -f "$tmp/demo"/kelpra-demo-*
    run "$(cd "$(dirname "$0")/../.." && pwd)/examples/demo.mel" "$tmp/demo"
    expect 0 "Wrote $tmp/demo/kelpra-demo-view.png" '^$'
    for f in ground.obj ground.pgm view.png sculpt.obj sculpt.png; do
      [ -s "$tmp/demo/kelpra-demo-$f" ] || fail "the demo did not write kelpra-demo-$f"
    done ;;
  *)
    echo "unknown case $name"
    exit 2 ;;
esac
