#!/usr/bin/env bash
# Peak resident memory of `orvanto-admin import` (/usr/bin/time -v) for files
# just under the 16 MiB limit, in the shapes that cost the most per byte:
# empty maps, small maps in arrays, nesting, many small values, ordinary user
# records, empty documents (also with three accounts whose passwords are
# hashed, as the import asks for them), accounts only (each with its
# password hash, as an export carries them), one document over the 1 MiB
# limit (refused), and empty documents as some editors save the file: with a
# byte-order mark first, or with the top-level key escaped.
# Usage: bench/admin/import_peak.sh BUILD_DIR [SHAPE...]
set -euo pipefail
admin="$1/tools/orvanto-admin/orvanto-admin"
shift
shapes=("${@}")
if [ ${#shapes[@]} -eq 0 ]; then
  shapes=(empty-map-fields empty-maps-in-an-array one-empty-map four-empty-maps zeros
          one-field-maps-in-an-array maps-nested-12-deep maps-nested-20-deep user-records
          empty-documents empty-documents-and-accounts accounts-with-hashes
          one-document-of-small-maps empty-documents-with-a-byte-order-mark
          empty-documents-with-escaped-keys)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A password hash, as an export carries it, for the accounts of the files.
printf '%s' '{"accounts": [{"email": "hash@example.com"}]}' >"$work/one.json"
printf 'password-0\n' | "$admin" import "$work/hash.db" "$work/one.json" >/dev/null 2>&1
"$admin" export "$work/hash.db" "$work/hash.json"
export HASH=$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["accounts"][0]["passwordHash"])' "$work/hash.json")
for shape in "${shapes[@]}"; do
  python3 - "$work/file.json" "$shape" <<'PY'
import json, sys
path, shape = sys.argv[1], sys.argv[2]
limit = 16 * 1024 * 1024 - 4096
def nested(depth):
    value = 1
    for _ in range(depth):
        value = {"a": value}
    return value
def fields(i):
    if shape == "empty-map-fields":
        return {f"m{k}": {} for k in range(2000)}
    if shape == "empty-maps-in-an-array":
        return {"a": [{} for _ in range(4000)]}
    if shape == "one-empty-map":
        return {"m": {}}
    if shape == "four-empty-maps":
        return {"a": {}, "b": {}, "c": {}, "d": {}}
    if shape.startswith("empty-documents"):
        return {}
    if shape == "one-field-maps-in-an-array":
        return {"a": [{"x": 1} for _ in range(1000)]}
    if shape == "maps-nested-12-deep":
        return nested(12)
    if shape == "maps-nested-20-deep":
        return nested(20)
    if shape == "user-records":
        return {"uid": f"u{i:08d}", "email": f"utente{i}@example.com", "display_name": f"Utente {i}",
                "name": "Nome", "surname": "Cognome", "lettera": "C",
                "created_time": {"$timestamp": "2026-01-15T09:00:00Z"}, "azienda": "Acme",
                "numeroID": i + 1, "grado": 1, "livelloGestione": "", "onOff": True,
                "noTimb": False, "saltaGrado": False, "privacy": False, "isRspp": False,
                "orarioPersonalizzato": False, "pausaPranzo": False, "superiore": "",
                "superioreEmail": "", "quadro": "", "quadroEmail": ""}
    return {"a": [0] * 2000}
with open(path, "w", encoding="utf-8") as out, open(path + ".passwords", "w") as passwords:
    if shape == "accounts-with-hashes":
        import os
        out.write('{"documents": [], "accounts": [')
        size, i = 40, 0
        while True:
            text = json.dumps({"uid": f"u{i:027d}", "email": f"utente{i}@example.com",
                               "passwordHash": os.environ["HASH"], "displayName": f"Utente {i}",
                               "emailVerified": True, "disabled": False,
                               "createdAt": "2026-01-15T09:00:00Z"}, separators=(",", ":"))
            if size + len(text) + 3 > limit:
                break
            out.write(("," if i else "") + text)
            size += len(text) + 1
            i += 1
        out.write("]}")
        print(f"{shape}: {i} accounts", end=", ")
        sys.exit(0)
    if shape == "empty-documents-and-accounts":
        accounts = [{"email": f"utente{k}@example.com"} for k in range(3)]
        out.write('{"accounts": ' + json.dumps(accounts) + ', ')
        passwords.write("".join(f"password-{k}\n" for k in range(3)))
    elif shape == "empty-documents-with-a-byte-order-mark":
        out.write("\ufeff{")
    else:
        out.write("{")
    if shape == "empty-documents-with-escaped-keys":
        out.write('"\\u0064ocuments": [')
    else:
        out.write('"documents": [')
    if shape == "one-document-of-small-maps":
        # One document of small maps filling the file: over 1 MiB, refused.
        out.write('{"path": "voci/v0", "fields": {"l": [')
        size, i = 64, 0
        while True:
            text = json.dumps({f"k{k}": k for k in range(10)}, separators=(",", ":"))
            if size + len(text) + 1 > limit:
                break
            out.write(("," if i else "") + text)
            size += len(text) + 1
            i += 1
        out.write(']}}]}')
        print(f"{shape}: 1 document of {i} maps", end=", ")
        sys.exit(0)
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
  status=0
  /usr/bin/time -v "$admin" import "$work/dati.db" "$work/file.json" <"$work/file.json.passwords" >/dev/null \
    2>"$work/time.txt" || status=$?
  awk -F': ' -v status="$status" '/Maximum resident/ { peak = $2 } /Elapsed/ { took = $2 }
    END { printf "peak %.0f MiB, %s%s\n", peak / 1024, took, status ? " (refused)" : "" }' \
    "$work/time.txt"
done
