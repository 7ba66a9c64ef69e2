#!/usr/bin/env bash
# Times `orvanto-admin export` of one collection of N documents (default
# 100000 and 500000): a sample document imported by the tool, copied N times
# straight into the file, then exported page by page to a file.
# Usage: bench/admin/export_scale.sh BUILD_DIR [N...]
set -euo pipefail
admin="$1/tools/orvanto-admin/orvanto-admin"
shift
counts=("${@:-100000 500000}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in ${counts[@]}; do
  rm -f "$work"/dati.db* "$work"/out.json
  printf '%s' '{"documents": [{"path": "voci/v0", "fields": {"n": 1, "s": "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"}}]}' >"$work/uno.json"
  "$admin" import "$work/dati.db" "$work/uno.json" </dev/null >/dev/null
  python3 - "$work/dati.db" "$n" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("""WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < ?)
              INSERT INTO docs(coll, id, data) SELECT d.coll, printf('w%07d', k.i), d.data
              FROM k, docs d WHERE d.id = 'v0'""", (int(sys.argv[2]) - 1,))
db.commit()
PY
  start=$EPOCHREALTIME
  "$admin" export "$work/dati.db" "$work/out.json" voci
  end=$EPOCHREALTIME
  awk -v n="$n" -v s="$start" -v e="$end" -v b="$(stat -c %s "$work/out.json")" \
    'BEGIN { printf "%d documents: %.1f s, %d bytes written\n", n, e - s, b }'
done
