#!/usr/bin/python3
# Makes the bcrypt vectors of tst_bcrypt.cpp with an independent implementation: Debian's
# python3-bcrypt, run by Debian's own interpreter (/usr/bin/python3). Salts are random, so
# every run gives new hashes; any of them must check alike.
#
# The program hashes at most the first 55 bytes of the UTF-8 password, while this library
# takes up to 72. A hash made from the first 55 bytes must therefore match the whole
# password, and a hash made from more than 55 bytes must not.
import bcrypt


def cut55(pw: bytes) -> bytes:
    return pw[:55]


cases = [
    # (password, cost, hash the whole password instead of its first 55 bytes)
    ("", 4, False),
    ("a", 4, False),
    ("Passwort", 5, False),
    ("geheim ", 4, False),
    ("Grüße aus Köln", 4, False),
    ("ÄÖÜäöüß€", 6, False),
    ("Schlüssel 🔑", 4, False),
    ("x" * 55, 4, False),
    ("y" * 56, 4, False),
    ("z" * 72, 4, False),
    ("y" * 56, 4, True),
    ("u" * 54 + "ä", 4, False),
    ("ü" * 28, 4, False),
    ("ü" * 28, 4, True),
    ("Lehrerzimmer 2026!", 10, False),
]

for pw, cost, whole in cases:
    raw = pw.encode("utf-8")
    key = raw if whole else cut55(raw)
    h = bcrypt.hashpw(key, bcrypt.gensalt(rounds=cost, prefix=b"2a")).decode("ascii")
    print(f'{len(raw):3d} bytes whole={whole!s:5} {pw!r}: {h}')
