#!/usr/bin/env python3
"""Checks that the includes follow the layering that game/README.md states.

Reads the layer table of game/README.md (rows "| n | `folder`, `folder` | ... |"), then every
#include "game/..." under game/: a folder may include the folders of lower layers and, inside
its own layer, the folders listed before it in the row. Also: engine/ never includes game/ or
server/, and server/ includes of game/ only the folders of layer 1 (the rules and the
protocol). Prints each include that breaks a rule and exits 1, or exits 0.
"""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
readme = (root / "game" / "README.md").read_text(encoding="utf-8")

# folder prefix (relative to game/) -> (layer, position in its row)
layers = {}
for line in readme.splitlines():
    m = re.match(r"\|\s*(\d+)\s*\|([^|]*)\|", line)
    if not m:
        continue
    for pos, name in enumerate(re.findall(r"`([a-zA-Z_/]+)`", m.group(2))):
        layers[name] = (int(m.group(1)), pos)
if not layers:
    sys.exit("check-layering: no layer table found in game/README.md")


def place(rel):
    """The layer entry of a path under game/ (longest matching prefix)."""
    best = None
    for name in layers:
        if rel == name or rel.startswith(name + "/") or rel.startswith(name + "."):
            if best is None or len(name) > len(best):
                best = name
    return best


include = re.compile(r'^\s*#\s*include\s+"((?:game|engine|server)/[^"]+)"', re.M)
faults = []
for path in sorted(root.glob("game/**/*")):
    if path.suffix not in (".h", ".cpp"):
        continue
    rel = path.relative_to(root / "game").as_posix()
    src = place(rel)
    if src is None:
        faults.append(f"game/{rel}: its folder is not in the layer table of game/README.md")
        continue
    for target in include.findall(path.read_text(encoding="utf-8")):
        if target.startswith("server/"):
            faults.append(f"game/{rel}: includes {target} (game/ never includes server/)")
            continue
        if not target.startswith("game/"):
            continue
        dst = place(target[len("game/"):])
        if dst is None:
            faults.append(f"game/{rel}: includes {target}, whose folder is not in the layer table")
        elif dst != src and layers[dst] > layers[src]:
            faults.append(f"game/{rel}: includes {target} (layer {layers[dst][0]} {dst} above "
                          f"layer {layers[src][0]} {src})")

for path in sorted(list(root.glob("engine/**/*")) + list(root.glob("server/**/*"))):
    if path.suffix not in (".h", ".cpp"):
        continue
    rel = path.relative_to(root).as_posix()
    for target in include.findall(path.read_text(encoding="utf-8")):
        if rel.startswith("engine/") and not target.startswith("engine/"):
            faults.append(f"{rel}: includes {target} (engine/ stands on nothing of ours)")
        elif rel.startswith("server/") and target.startswith("game/"):
            dst = place(target[len("game/"):])
            if dst is None or layers[dst][0] != 1:
                faults.append(f"{rel}: includes {target} (the server uses only the rules and the protocol)")

for f in faults:
    print(f)
if faults:
    print(f"check-layering: {len(faults)} include(s) break the layering of game/README.md", file=sys.stderr)
    sys.exit(1)
print("check-layering: the includes follow the layering of game/README.md")
