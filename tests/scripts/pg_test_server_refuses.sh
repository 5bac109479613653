#!/usr/bin/env bash
# scripts/pg-test-server must never remove a folder it did not make: a folder holding someone's
# files is refused by "stop" and by "start", and every file in it stays.
set -u
script=${1:?path of scripts/pg-test-server}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/notmine/sub"
echo keep >"$work/notmine/precious.txt"
echo keep >"$work/notmine/sub/more.txt"
echo 5432 >"$work/notmine/PG_VERSION" # looks like a server folder, but not one of the script's
for cmd in stop start; do
  out=$("$script" "$cmd" "$work/notmine" 1 2>&1)
  rc=$?
  [ "$rc" -ne 0 ] || fail "$cmd accepted a foreign folder: $out"
  grep -q "refused" <<<"$out" || fail "$cmd did not say why: $out"
  [ -f "$work/notmine/precious.txt" ] && [ -f "$work/notmine/sub/more.txt" ] \
    || fail "$cmd removed files of a foreign folder"
done

# a plain file named as the folder is refused as well
echo keep >"$work/afile"
"$script" stop "$work/afile" 1 >/dev/null 2>&1 && fail "stop accepted a file"
[ -f "$work/afile" ] || fail "stop removed a file"

# a data folder the script made (its mark), and one an earlier version made (no mark, but a
# cluster logging to server.log inside it): both are its own and removed
mkdir -p "$work/own" "$work/legacy"
echo "data folder of scripts/pg-test-server; removed by its stop" >"$work/own/weylan-pg-test-server.mark"
echo 15 >"$work/legacy/PG_VERSION"
: >"$work/legacy/postgresql.conf"
: >"$work/legacy/server.log"
for d in own legacy; do
  "$script" stop "$work/$d" 1 >/dev/null 2>&1 || fail "stop refused its own folder $d"
  [ ! -e "$work/$d" ] || fail "stop left its own folder $d"
done

# a folder that is not there: stop has nothing to do and succeeds
"$script" stop "$work/absent" 1 >/dev/null 2>&1 || fail "stop of a missing folder failed"
echo "ok"
