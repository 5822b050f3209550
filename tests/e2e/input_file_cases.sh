#!/usr/bin/env bash
# End-to-end cases of files that are not regular files: each reader of the kelpra program and the
# plug-in refuses a folder, a FIFO and a device, naming the file, without blocking; so do writers.
# `input_file_cases.sh NAME KELPRA TMPDIR` runs the case NAME.
set -u
name=$1 kelpra=$2 tmp=$3/$1
rm -rf "$tmp"
mkdir -p "$tmp"
export KELPRA_PREFS="$tmp/prefs"

out_file=$tmp/out.txt err_file=$tmp/err.txt trim_output=1
. "$(dirname "$0")/harness.sh"

# inputs EXT: makes a folder, a FIFO and a link to /dev/zero, each named with the extension EXT.
inputs() {
  mkdir "$tmp/folder$1" && mkfifo "$tmp/fifo$1" && ln -s /dev/zero "$tmp/zero$1"
}

# refused COMMAND_TEMPLATE EXT: runs the command with @ replaced by each input; each run must
# fail or report an error naming the input, within the time limit.
refused() {
  local kind file
  for kind in folder fifo zero; do
    file=$tmp/$kind$2
    run_cmd "${1//@/$file}"
    [ "$rc" != 124 ] || fail "$kind: the read did not end"
    [[ $err == *"Error"*"$kind$2"* ]] || fail "$kind: no error naming the file"
  done
}
run_cmd() {
  timeout 20 "$kelpra" -c "$1" </dev/null >"$out_file" 2>"$err_file"
  rc=$?
  out=$(cat "$out_file")
  err=$(cat "$err_file")
}

plane='polyPlane -w 2 -h 2 -sx 2 -sy 2 -n pPlane1; '
case $name in
  non_regular_inputs_are_refused)
    for ext in .obj .mel .pgm .tif .png; do inputs $ext; done
    refused 'file -import "@";' .obj
    refused 'source "@";' .mel
    refused "$plane"'STHeightMap -open "@" -mn pPlane1;' .pgm
    refused "$plane"'STHeightMap -open "@" -mn pPlane1;' .tif
    refused "$plane"'STHeightMap -open "@" -mn pPlane1;' .png ;;
  non_regular_option_variable_file_is_refused)
    for kind in folder fifo zero; do
      rm -rf "$KELPRA_PREFS" && mkdir -p "$KELPRA_PREFS"
      case $kind in
        folder) mkdir "$KELPRA_PREFS/optionVars" ;;
        fifo) mkfifo "$KELPRA_PREFS/optionVars" ;;
        zero) ln -s /dev/zero "$KELPRA_PREFS/optionVars" ;;
      esac
      run_cmd 'print (`optionVar -ex e2eCount`);'
      [ "$rc" != 124 ] || fail "$kind: the read did not end"
      [[ $err == *"optionVars"*" is a "* ]] || fail "$kind: no error naming the file"
    done ;;
  export_onto_non_regular_files_is_refused)
    mkdir "$tmp/folder.obj" && mkfifo "$tmp/fifo.obj"
    for target in folder.obj fifo.obj; do
      run_cmd "$plane"'file -export "'"$tmp/$target"'" pPlane1;'
      [ "$rc" = 1 ] || fail "$target: the export did not fail"
      [[ $err == *"Cannot write $tmp/$target: not a regular file"* ]] || fail "$target: no error"
    done
    [ -d "$tmp/folder.obj" ] && [ -p "$tmp/fifo.obj" ] || fail "a refused target was replaced"
    ! ls -A "$tmp" | grep -q tmp || fail "temporary files were left behind: $(ls -A "$tmp")" ;;
  *) echo "unknown case $name"; exit 2 ;;
esac
