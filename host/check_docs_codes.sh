#!/bin/sh
# soa-docs --codes as docs_codes runs it: a code answered but not on its
# operation's page fails the check (exit 1), naming the operation and the
# code, while codes that are listed, and operations no page holds, are not
# named, whether the log is one file or a folder of a file per test; a log
# that records no code, or none at all, is nothing checked (exit 77, which
# ctest shows as skipped), never a pass.
set -u
docs=$1; unlisted=$2
dir=$(mktemp -d); trap 'rm -rf "$dir"' EXIT
failed=0
# expect STATUS TEXT LOG: the exit status, and a text its standard error holds.
expect() {
  "$docs" --codes "$3" > "$dir/out" 2> "$dir/err"; status=$?
  if [ "$status" -ne "$1" ]; then
    echo "soa-docs --codes $3: exit status $status, expected $1"; cat "$dir/out" "$dir/err"; failed=1
  elif ! grep -qF -e "$2" "$dir/err"; then
    echo "soa-docs --codes $3: expected \"$2\" on standard error:"; cat "$dir/err"; failed=1
  fi
}
expect 1 "Core-2006-03-Session login: code 990015 is answered but not on its page" "$unlisted"
if grep -q -e getPreferences -e Test-2006-03-Echo "$dir/err"; then
  echo "a listed code, or an operation no page holds, was named:"; cat "$dir/err"; failed=1
fi
mkdir "$dir/tests"
grep -v ' login ' "$unlisted" > "$dir/tests/A.Listed.log"
grep ' login ' "$unlisted" > "$dir/tests/B.Unlisted.log"
expect 1 "Core-2006-03-Session login: code 990015 is answered but not on its page" "$dir/tests"
: > "$dir/empty.log"
expect 77 "records no answered code: nothing was checked" "$dir/empty.log"
expect 77 "records no answered code: nothing was checked" "$dir/missing.log"
mkdir "$dir/none"
expect 77 "records no answered code: nothing was checked" "$dir/none"
exit $failed
