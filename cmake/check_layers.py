#!/usr/bin/env python3
"""Checks that every library uses only what its line in cmake/Targets.cmake names.

  check_layers.py includes <zv_layers.json> <src folder>
      every #include "x/..." in a library's sources and headers names a file of the library
      itself or of a library on its line's USES (configuring runs this and stops on a failure)
  check_layers.py symbols <zv_layers.json> <nm>
      every symbol a built archive leaves undefined is defined by the library itself or one it
      reaches (its uses and theirs), never only by a library outside that reach: a call declared
      by hand, without the include, is caught here. Symbols that no library defines (the
      packages', the C library's) are not ours to check.

zv_layers.json is written by configuring (cmake/Layers.cmake): for each library its folder below
src/, the libraries it uses, those it reaches and its archive. Exit status 1 lists each problem.
"""
import json
import os
import re
import subprocess
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCES = (".cpp", ".c", ".h", ".hpp")


def owner_of(path, folders):
    """The library whose folder holds `path` (relative to src/), by the longest prefix."""
    best, best_length = None, 0
    for lib, folder in folders.items():
        prefix = folder + "/"
        if path.startswith(prefix) and len(prefix) > best_length:
            best, best_length = lib, len(prefix)
    return best


def check_includes(layers, src):
    folders = {lib: entry["folder"] for lib, entry in layers.items()}
    problems = []
    for lib, entry in layers.items():
        uses = set(entry["uses"]) | {lib}
        root = os.path.join(src, entry["folder"])
        for here, dirs, files in os.walk(root):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(here, name)
                rel = os.path.relpath(path, src).replace(os.sep, "/")
                if owner_of(rel, folders) != lib:  # a library nested in this one's folder
                    continue
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        target = m and owner_of(m.group(1), folders)
                        if target and target not in uses:
                            problems.append(f'  src/{rel}:{number} includes "{m.group(1)}": '
                                            f"{lib} does not use {target}")
    return problems


def symbols(nm, archive):
    """(defined, undefined) global symbol names of an archive."""
    out = subprocess.run([nm, "-g", "-P", archive], check=True, capture_output=True, text=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        parts = line.split()
        # "name type [value size]"; the archive's members print as "archive[member.o]:".
        if len(parts) < 2 or parts[0].endswith(":"):
            continue
        (undefined if parts[1] in ("U", "w", "v") else defined).add(parts[0])
    return defined, undefined


def check_symbols(layers, nm):
    built = {lib: entry for lib, entry in layers.items() if entry.get("archive")}
    tables = {lib: symbols(nm, entry["archive"]) for lib, entry in built.items()}
    owners = {}
    for lib, (defined, _) in tables.items():
        for name in defined:
            owners.setdefault(name, set()).add(lib)
    problems = []
    for lib, (defined, undefined) in sorted(tables.items()):
        reach = set(built[lib]["reach"])
        for name in sorted(undefined - defined):
            where = owners.get(name)
            if where and not (where & reach):
                problems.append(f"  {lib} calls {name}, defined only in {', '.join(sorted(where))}")
    return problems


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("includes", "symbols"):
        print(__doc__)
        return 2
    mode, layers_path, arg = sys.argv[1:]
    with open(layers_path) as f:
        layers = json.load(f)
    if mode == "includes":
        problems = check_includes(layers, arg)
        heading = ("a library includes one its line in cmake/Targets.cmake does not name (add the "
                   "name to the line's USES when that library is on a line above):")
    else:
        problems = check_symbols(layers, arg)
        heading = "a library calls into one it does not reach (cmake/Targets.cmake):"
    if problems:
        print(heading)
        print("\n".join(problems))
        return 1
    print(f"{mode}: every library uses only what its line names")
    return 0


if __name__ == "__main__":
    sys.exit(main())
