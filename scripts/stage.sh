# Sourced by the scripts: `stage LOG WHAT COMMAND...` says what it is doing,
# appends the command's output to LOG, and on a failure shows the errors in
# LOG and its last lines, and ends the script.
stage() {
  local log=$1 what=$2
  shift 2
  echo "$what ..."
  if ! "$@" >>"$log" 2>&1; then
    echo "failed: $what; the errors in $log, then its last lines:" >&2
    grep -m 20 -E "error|Error|FAILED" "$log" >&2 || true
    echo "..." >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
}
