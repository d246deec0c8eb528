#!/usr/bin/env python3
"""Independent ZIP readers and writers for the archive tests.

Passwords and raw entry names are passed in hex, so any byte reaches Info-ZIP and zipfile
unchanged (a command line would turn them into UTF-8).

  inspect ARCHIVE PWHEX            JSON: each entry's name, method, flags, extra-field ids, CRC,
                                   size and the SHA-256 of its data read with the password
  unzip ARCHIVE PWHEX DIR          extracts with `unzip -P`
  zip ARCHIVE PWHEX FILE           packs FILE with `zip -P` (Deflate, level 6, no folder)
  checkbyte ARCHIVE                a wrong password that passes the entry's check byte
  raw ARCHIVE NAMEHEX:DATAFILE...  stored entries with exactly these name bytes, no flags
"""
import hashlib
import json
import struct
import subprocess
import sys
import zipfile
import zlib


def extra_ids(extra):
    ids, at = [], 0
    while at + 4 <= len(extra):
        tag, size = struct.unpack_from("<HH", extra, at)
        ids.append(tag)
        at += 4 + size
    return ids


def inspect(archive, pw):
    out = []
    with zipfile.ZipFile(archive) as z:
        for info in z.infolist():
            with z.open(info, pwd=pw) as f:
                data = f.read()
            out.append({
                "name": info.filename,
                "method": info.compress_type,
                "flags": info.flag_bits,
                "extra": extra_ids(info.extra),
                "crc": info.CRC,
                "size": info.file_size,
                "sha256": hashlib.sha256(data).hexdigest(),
            })
    print(json.dumps(out))


def raw(archive, specs):
    local, central = b"", b""
    for spec in specs:
        name_hex, path = spec.split(":", 1)
        name = bytes.fromhex(name_hex)
        data = open(path, "rb").read()
        crc = zlib.crc32(data) & 0xFFFFFFFF
        offset = len(local)
        local += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 0, 0, 0x21, crc, len(data), len(data),
                             len(name), 0) + name + data
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 0, 0, 0x21, crc, len(data),
                               len(data), len(name), 0, 0, 0, 0, 0, offset) + name
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(specs), len(specs), len(central), len(local), 0)
    open(archive, "wb").write(local + central + end)


def checkbyte(archive):
    with zipfile.ZipFile(archive) as z:
        info = z.infolist()[0]
        for i in range(100000):
            pw = ("falsch%d" % i).encode()
            try:
                z.open(info, pwd=pw).close()
            except RuntimeError:
                continue
            # Passed the check byte; make sure it really is wrong.
            try:
                z.read(info, pwd=pw)
            except Exception:
                print(pw.decode())
                return
    sys.exit("no such password")


def main():
    cmd, args = sys.argv[1], sys.argv[2:]
    if cmd == "inspect":
        inspect(args[0], bytes.fromhex(args[1]))
    elif cmd == "unzip":
        r = subprocess.run([b"unzip", b"-o", b"-P", bytes.fromhex(args[1]), b"-d", args[2].encode(),
                            args[0].encode()], capture_output=True)
        sys.stdout.buffer.write(r.stdout + r.stderr)
        sys.exit(r.returncode)
    elif cmd == "zip":
        r = subprocess.run([b"zip", b"-j", b"-6", b"-P", bytes.fromhex(args[1]), args[0].encode(),
                            args[2].encode()], capture_output=True)
        sys.stdout.buffer.write(r.stdout + r.stderr)
        sys.exit(r.returncode)
    elif cmd == "checkbyte":
        checkbyte(args[0])
    elif cmd == "raw":
        raw(args[0], args[1:])
    else:
        sys.exit("unknown command " + cmd)


if __name__ == "__main__":
    main()
