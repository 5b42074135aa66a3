#!/usr/bin/python3
"""MD5 reference for the md5 tests: each stdin line "hex HEX" or "file PATH" is answered
with the upper-case hexadecimal digest of those bytes (hashlib, standard library only)."""
import hashlib
import sys

for line in sys.stdin:
    kind, _, arg = line.rstrip("\n").partition(" ")
    if kind == "hex":
        data = bytes.fromhex(arg)
    else:
        with open(arg, "rb") as f:
            data = f.read()
    sys.stdout.write(hashlib.md5(data).hexdigest().upper() + "\n")
    sys.stdout.flush()
