#!/usr/bin/env python3
"""Builds a resource volume image: an MBR and one FAT12 partition.

usage: mkvolume.py OUT_IMG BASE_DIR LIST [SRC DST]...

LIST holds "source<TAB>target" lines: source is relative to BASE_DIR ("-"
for an empty file), target is the path on the volume; a target ending in
"/" makes a directory. Further SRC DST pairs on the command line add files.

Geometry: 5120 sectors of 512 bytes; sector 0 is the MBR, sectors 1..5119
the FAT12 partition (2 sectors per cluster, 1 reserved sector, 2 FATs,
512 root entries, media 0xF8, OEM name "MSDOS5.0", no label).
"""
import os
import struct
import subprocess
import sys
import tempfile

SECTOR = 512
TOTAL_SECTORS = 5120
PART_START = 1
PART_SECTORS = TOTAL_SECTORS - PART_START


def run(args, env):
    r = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if r.returncode != 0:
        sys.exit("mkvolume: %s failed:\n%s" % (" ".join(args), r.stdout.decode(errors="replace")))


def chs(lba, heads=16, spt=63):
    c = lba // (heads * spt)
    h = (lba // spt) % heads
    s = lba % spt + 1
    if c > 1023:
        return bytes([0xFE, 0xFF, 0xFF])
    return bytes([h, s | ((c >> 2) & 0xC0), c & 0xFF])


def mbr():
    entry = (bytes([0x00]) + chs(PART_START) + bytes([0x01]) + chs(PART_START + PART_SECTORS - 1)
             + struct.pack("<II", PART_START, PART_SECTORS))
    m = bytearray(SECTOR)
    m[446:462] = entry
    m[510:512] = b"\x55\xAA"
    return bytes(m)


def main():
    out, base, listing = sys.argv[1], sys.argv[2], sys.argv[3]
    extra = sys.argv[4:]
    entries = []
    with open(listing, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                src, dst = line.split("\t")
                entries.append((src, dst))
    entries += list(zip(extra[0::2], extra[1::2]))

    env = dict(os.environ, LC_ALL="C.UTF-8", MTOOLS_SKIP_CHECK="1")
    with tempfile.TemporaryDirectory() as tmp:
        rc = os.path.join(tmp, "mtoolsrc")
        open(rc, "w").close()
        env["MTOOLSRC"] = rc
        part = os.path.join(tmp, "part.img")
        with open(part, "wb") as f:
            f.truncate(PART_SECTORS * SECTOR)
        run(["mkfs.fat", "-F", "12", "-S", "512", "-s", "2", "-R", "1", "-f", "2", "-r", "512",
             "-M", "0xF8", "-h", str(PART_START), "-g", "1/1", "--invariant", part], env)
        with open(part, "r+b") as f:
            boot = bytearray(f.read(SECTOR))
            boot[3:11] = b"MSDOS5.0"
            f.seek(0)
            f.write(boot)
        bpb = struct.unpack_from("<HBHBHHBHHHI", boot, 11)
        if bpb[:8] != (512, 2, 1, 2, 512, PART_SECTORS, 0xF8, 8) or bpb[10] != PART_START:
            sys.exit("mkvolume: unexpected geometry %r" % (bpb,))

        empty = os.path.join(tmp, "empty")
        open(empty, "w").close()
        made = set()

        def mkdirs(path):
            parts = [p for p in path.split("/") if p]
            for i in range(1, len(parts) + 1):
                d = "/".join(parts[:i])
                if d.lower() not in made:
                    run(["mmd", "-i", part, "::" + d], env)
                    made.add(d.lower())

        for src, dst in entries:
            if dst.endswith("/"):
                mkdirs(dst)
                continue
            mkdirs(os.path.dirname(dst))
            path = empty if src == "-" else (src if os.path.isabs(src) else os.path.join(base, src))
            run(["mcopy", "-i", part, path, "::" + dst], env)

        with open(part, "rb") as f:
            body = f.read()
    img = mbr() + body
    assert len(img) == TOTAL_SECTORS * SECTOR
    # Make and its friends, unlike Ninja, do not create an output's folder.
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    tmp_out = out + ".tmp"
    with open(tmp_out, "wb") as f:
        f.write(img)
    os.replace(tmp_out, out)


if __name__ == "__main__":
    main()
