#!/usr/bin/env python3
"""Checks a resource volume with the FAT tools themselves.

usage: check_volume.py IMG FILES_TXT

fsck.vfat must find nothing to mend, and mdir must list every file of
FILES_TXT (and the font) at its place.
"""
import os
import struct
import subprocess
import sys
import tempfile


def main():
    img, listing = sys.argv[1], sys.argv[2]
    data = open(img, "rb").read()
    errors = []
    if len(data) != 2621440:
        errors.append("size %d" % len(data))
    boot, ptype, start, count = data[446], data[450], *struct.unpack_from("<II", data, 454)
    if (boot, ptype, start, count) != (0, 0x01, 1, 5119) or data[510:512] != b"\x55\xAA":
        errors.append("partition entry %r" % ((boot, ptype, start, count),))
    if data[512 + 3:512 + 11] != b"MSDOS5.0":
        errors.append("OEM name %r" % data[515:523])

    env = dict(os.environ, LC_ALL="C.UTF-8", MTOOLS_SKIP_CHECK="1")
    with tempfile.TemporaryDirectory() as tmp:
        part = os.path.join(tmp, "part.img")
        with open(part, "wb") as f:
            f.write(data[512:])
        r = subprocess.run(["fsck.vfat", "-n", part], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
        out = r.stdout.decode(errors="replace")
        if r.returncode != 0:
            errors.append("fsck.vfat:\n" + out)
        rc = os.path.join(tmp, "mtoolsrc")
        open(rc, "w").close()
        env["MTOOLSRC"] = rc
        r = subprocess.run(["mdir", "-/", "-b", "-i", img + "@@512", "::"], stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, env=env)
        listed = {l.strip()[3:].lower() for l in r.stdout.decode("utf-8", errors="replace").splitlines()
                  if l.startswith("::/")}
    want = ["font/kt40_ui.ttf"]
    with open(listing, encoding="utf-8") as f:
        want += [line.rstrip("\n").split("\t")[1] for line in f if line.strip()]
    missing = [w for w in want if w.lower() not in listed]
    if missing:
        errors.append("mdir does not list: %s" % ", ".join(missing[:10]))
    if errors:
        print("\n".join(errors))
        sys.exit(1)
    print("volume ok: %d files, %s" % (len(want), out.strip().splitlines()[-1]))


if __name__ == "__main__":
    main()
