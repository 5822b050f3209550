#!/usr/bin/env bash
# The surface-link procedures of the install directory's scripts, through kelpra and the real
# plug-in: one call links, one call unlinks. `link_cases.sh NAME KELPRA TMPDIR`.
set -u
name=$1 kelpra=$2 tmp=$3
mkdir -p "$tmp"
export KELPRA_PREFS="$tmp/$name-prefs"
rm -rf "$KELPRA_PREFS"

. "$(dirname "$0")/harness.sh"

nl=$'\n'
# A 3 x 3 parent and a 2 x 2 child lifted by 0.25; child vertex 3 matches parent vertex 8.
setup='polyPlane -w 2 -h 2 -sx 2 -sy 2 -n parent; polyPlane -w 2 -h 2 -sx 1 -sy 1 -n child;
       move -r 0 0.25 0 child.vtx[0:3]; global string $gKPAllCachedMeshes[];'
case $name in
  link_procedures_make_the_child_follow_and_unlink_frees_it)
    # Linked: the child follows a parent vertex, the context holds the link and the tool refuses
    # the child (the link cached the parent). Unlinked: the link is gone, the child stays put when
    # the parent moves again, and the tool takes it.
    run -c "$setup"'
            KPLinkSurface("parent", "child");
            move -r 0 1 0 parent.vtx[8]; float $p[] = `pointPosition -local child.vtx[3]`;
            string $ctx = KPLinkContext(); KelpraContext -e -add childShape $ctx;
            int $linked = `KelpraContext -q -linkSurface parentShape childShape $ctx`;
            print ("|" + $p[1] + "|" + $linked + "|" + size($gKPAllCachedMeshes));
            KPUnlinkSurface("parent", "child");
            $linked = `KelpraContext -q -linkSurface parentShape childShape $ctx`;
            move -r 0 1 0 parent.vtx[8]; $p = `pointPosition -local child.vtx[3]`;
            KelpraContext -e -add childShape $ctx;
            print ("|" + $p[1] + "|" + $linked + "|" + stringArrayToString($gKPAllCachedMeshes, ",") + "\n");'
    expect 0 "^Kelpra Sculpting Plugin Loaded OK\.\|1\|1\|1\|1\|0\|\|parent\|parentShape,\|child\|childShape${nl}\$" \
        "^// Warning: Kelpra: cannot sculpt a RorAred Child Mesh; remove the link first\.${nl}\$" ;;
  link_procedure_refuses_bad_meshes_and_changes_nothing)
    # Each refusal is an error naming the problem; no second id table is made and the child stays
    # where it was (on the parent's vertex once linked).
    check='float $p[] = `pointPosition -local child.vtx[3]`;
           print ("|" + $failed + "|" + $p[1] + "|" + `objExists KPLinkIds2` + "\n");'
    for c in 'self|KPLinkSurface("child", "child")|0.25|a mesh cannot be linked to itself' \
             'missing|KPLinkSurface("parent", "nothing")|0.25|nothing is not a mesh' \
             'twice|KPLinkSurface("parent", "child")|0|child is linked already'; do
      IFS='|' read -r what call y message <<<"$c"
      first=''
      [ "$what" = twice ] && first='KPLinkSurface("parent", "child");'
      run -c "$setup $first"' int $failed = catch('"$call"'); '"$check"
      expect 0 "\|1\|${y//./\\.}\|0${nl}\$" "$message"
    done ;;
  *)
    echo "unknown case $name"
    exit 2 ;;
esac
