#!/usr/bin/env python3
"""Builds the interface font: Latin from Roboto, Chinese from Droid Sans Fallback.

usage: gen_font.py UI_CHARS_TXT OUT_TTF

Droid Sans Fallback has no Latin letters, so Roboto's Latin is merged in
front of it. The Chinese part keeps GB2312 plus the interface's own
characters, which keeps the file small enough for the resource volume.
Hinting and layout features are dropped: the interface draws short labels
at fixed pixel sizes, and the merge needs neither.
"""
import sys

from fontTools import subset
from fontTools.merge import Merger
from fontTools.ttLib import TTFont
from fontTools.ttLib.scaleUpem import scale_upem

DROID = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"
ROBOTO = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf"
FAMILY = "KT40 UI"

LATIN = set(range(0x20, 0x7F)) | set(range(0xA0, 0x180)) | {
    0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x2030,
    0x2190, 0x2191, 0x2192, 0x2193, 0x2212, 0x221E, 0x2264, 0x2265, 0x00B5,
    0x03A9, 0x03BC, 0x0394, 0x00D8,
}


def gb2312():
    out = set()
    for hi in range(0xA1, 0xF8):
        for lo in range(0xA1, 0xFF):
            try:
                out.add(ord(bytes([hi, lo]).decode("gb2312")))
            except UnicodeDecodeError:
                pass
    return out


def ui_chars(path):
    out = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            if not line.startswith("#"):
                out.update(ord(c) for c in line.strip())
    return out


def cut(path, codepoints, extra_drop=()):
    opts = subset.Options()
    opts.hinting = False
    opts.layout_features = []
    opts.drop_tables += ["GSUB", "GPOS", "GDEF", "vhea", "vmtx", "DSIG"] + list(extra_drop)
    opts.name_IDs = ["*"]
    opts.notdef_outline = True
    font = TTFont(path)
    cmap = font.getBestCmap()
    s = subset.Subsetter(opts)
    s.populate(unicodes=[c for c in codepoints if c in cmap])
    s.subset(font)
    return font


def main():
    chars_txt, out = sys.argv[1], sys.argv[2]
    latin = cut(ROBOTO, LATIN)
    cjk_font = TTFont(DROID)
    scale_upem(latin, cjk_font["head"].unitsPerEm)
    cjk = cut(DROID, (gb2312() | ui_chars(chars_txt) | {0x3000}) - LATIN)
    # Merger reads fonts from files
    import io
    bufs = []
    for f in (latin, cjk):
        b = io.BytesIO()
        f.save(b)
        b.seek(0)
        bufs.append(b)
    merged = Merger().merge(bufs)
    # line spacing from the taller of the two so that Chinese text is not clipped
    hhea, os2 = merged["hhea"], merged["OS/2"]
    a = max(latin["hhea"].ascent, cjk["hhea"].ascent)
    d = min(latin["hhea"].descent, cjk["hhea"].descent)
    hhea.ascent, hhea.descent = a, d
    os2.sTypoAscender, os2.sTypoDescender = a, d
    os2.usWinAscent, os2.usWinDescent = a, -d
    name = merged["name"]
    for rec in list(name.names):
        if rec.nameID in (1, 4, 16):
            name.setName(FAMILY, rec.nameID, rec.platformID, rec.platEncID, rec.langID)
        elif rec.nameID == 6:
            name.setName(FAMILY.replace(" ", "") + "-Regular", rec.nameID, rec.platformID, rec.platEncID, rec.langID)
    merged.save(out)


if __name__ == "__main__":
    main()
