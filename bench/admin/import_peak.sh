#!/usr/bin/env bash
# Peak resident memory of `orvanto-admin import` (/usr/bin/time -v) for files
# just under the 16 MiB limit, in the shapes that cost the most per byte.
# Usage: bench/admin/import_peak.sh BUILD_DIR
set -euo pipefail
admin="$1/tools/orvanto-admin/orvanto-admin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for shape in empty-map-fields empty-maps-in-an-array one-empty-map four-empty-maps zeros; do
  python3 - "$work/file.json" "$shape" <<'PY'
import json, sys
path, shape = sys.argv[1], sys.argv[2]
limit = 16 * 1024 * 1024 - 4096
def fields(i):
    if shape == "empty-map-fields":
        return {f"m{k}": {} for k in range(2000)}
    if shape == "empty-maps-in-an-array":
        return {"a": [{} for _ in range(4000)]}
    if shape == "one-empty-map":
        return {"m": {}}
    if shape == "four-empty-maps":
        return {"a": {}, "b": {}, "c": {}, "d": {}}
    return {"a": [0] * 2000}
with open(path, "w") as out:
    out.write('{"documents": [')
    size, i = 16, 0
    while True:
        text = json.dumps({"path": f"voci/v{i}", "fields": fields(i)}, separators=(",", ":"))
        if size + len(text) + 3 > limit:
            break
        out.write(("," if i else "") + text)
        size += len(text) + 1
        i += 1
    out.write("]}")
print(f"{shape}: {i} documents", end=", ")
PY
  rm -f "$work"/dati.db*
  /usr/bin/time -v "$admin" import "$work/dati.db" "$work/file.json" </dev/null >/dev/null 2>"$work/time.txt"
  awk -F': ' '/Maximum resident/ { peak = $2 } /Elapsed/ { took = $2 }
    END { printf "peak %.0f MiB, %s\n", peak / 1024, took }' "$work/time.txt"
done
