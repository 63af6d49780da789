#!/usr/bin/env python3
"""Draws every image of the resource volume into a folder tree.

usage: gen_images.py OUT_DIR

Writes OUT_DIR/res/... with the volume's file names, the three pictures
that are compiled into the program (OUT_DIR/builtin/*.png) and a list of
every volume file with its place (OUT_DIR/files.txt, "source<TAB>target").
Channel icons are written under ASCII names and placed under their real
names by the volume builder, so that no build step depends on the file
system's handling of non-ASCII names.
"""
import math
import os
import sys

from PIL import Image

import draw
from draw import Canvas, MATERIAL_ICONS as MI, MDI_ICONS as MDI, ROBOTO_BOLD, ROBOTO_REGULAR

WHITE = (255, 255, 255)

# --------------------------------------------------------------------------
# monochrome icons: f(canvas) draws coverage in the 24-unit grid


def mi(cp):
    return lambda c: c.glyph(MI, cp)


def mdi(cp):
    return lambda c: c.glyph(MDI, cp)


def both(*fs):
    def f(c):
        for g in fs:
            g(c)
    return f


def rotated(c, angle, fn, grid=24.0, erase=False):
    """Draws fn upright on a scratch mask and adds (or cuts) it turned by angle (deg, ccw)."""
    sub = Canvas(c.w, c.h, grid)
    fn(sub)
    sub.img = sub.img.rotate(angle, resample=Image.Resampling.BICUBIC, center=(sub.img.width / 2, sub.img.height / 2))
    c.paste_mask(sub, erase)


def waves(c, cx, cy, r0, n=2, spread=40, w=1.6, gap=3.0, a=0.0):
    for i in range(n):
        c.arc(cx, cy, r0 + i * gap, a - spread, a + spread, w)


def ellipse_pts(cx, cy, rx, ry, a0=0, a1=360, n=48):
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


# ---- common --------------------------------------------------------------

def phase(reverse):
    def f(c):
        if reverse:
            c.circle(12, 12, 10.5)
            c.ring(12, 12, 6, 2.2, erase=True)
            c.line([(7.2, 16.8), (16.8, 7.2)], 2.2, erase=True)
        else:
            c.ring(12, 12, 6.5, 2.2)
            c.line([(6.8, 17.2), (17.2, 6.8)], 2.2)
    return f


def drag_handle(c):
    c.poly([(12, 1.5), (17.5, 7.5), (6.5, 7.5)])
    c.poly([(12, 22.5), (17.5, 16.5), (6.5, 16.5)])
    for y in (10, 14):
        c.line([(6, y), (18, y)], 1.8)


# ---- media ---------------------------------------------------------------

def optical(c):
    # square TOSLINK plug seen from the front, with a light beam
    c.frame(3, 5, 21, 19, 2, r=2.5)
    c.poly([(6.5, 8.5), (17.5, 8.5), (17.5, 13), (14.5, 16), (9.5, 16), (6.5, 13)])
    c.circle(12, 12, 2.2, erase=True)
    c.line([(12, 19.5), (12, 23)], 1.5)


def coaxial(c):
    # RCA plug: barrel, collar and centre pin
    c.ring(12, 12, 8.5, 2.2)
    c.ring(12, 12, 4.5, 1.8)
    c.circle(12, 12, 1.6)
    for a in range(0, 360, 45):
        x, y = 12 + 7.0 * math.cos(math.radians(a)), 12 + 7.0 * math.sin(math.radians(a))
        c.circle(x, y, 0.45, erase=True)


def usbaudio(c):
    # USB trident with a note
    c.line([(8, 21), (8, 5)], 1.8)
    c.poly([(8, 2), (10.5, 5.5), (5.5, 5.5)])
    c.line([(8, 15), (3.5, 11.5), (3.5, 9)], 1.6)
    c.rect(2.2, 7.2, 4.8, 9.8)
    c.line([(8, 13), (12.5, 10), (12.5, 8)], 1.6)
    c.circle(12.5, 7.5, 1.4)
    c.circle(8, 20.5, 2.0)
    c.glyph(MI, 0xE405, size=12, dx=12, dy=9)


def usb_music(c):
    # a USB memory stick with a note
    c.rect(8, 1.5, 16, 6.5, r=0.8)
    c.rect(9.5, 3, 11, 4.5, erase=True)
    c.rect(13, 3, 14.5, 4.5, erase=True)
    c.rect(6, 6, 18, 22.5, r=2.5)
    c.glyph(MI, 0xE405, size=12, dx=6, dy=8.5, erase=True)


def record_small(c):
    c.ring(12, 12, 9, 2)
    c.circle(12, 12, 5)


# ---- settings ------------------------------------------------------------

def dca(c):
    c.frame(1.5, 5, 22.5, 19, 1.8, r=3)
    c.text("DCA", ROBOTO_BOLD, 8.5, 12, 12.3)


def pc_conn(c):
    c.glyph(MI, 0xE30A)
    c.circle(18, 17.5, 5.5, erase=True)
    c.glyph(MI, 0xE157, size=10, dx=13, dy=12.5)


# ---- channel icons (40 x 40, white, tinted by the pages) ------------------

def no_entry(c):
    c.ring(12, 12, 8.5, 2.4)
    c.line([(6, 18), (18, 6)], 2.4)


def host(person):
    def f(c):
        c.glyph(MI, person, size=24, dx=-4, dy=0)
        waves(c, 12, 8, 5.0, n=2, spread=38, w=1.8, gap=3.4)
    return f


def turntable(c):
    c.frame(1.5, 3.5, 22.5, 20.5, 1.8, r=2.5)
    c.ring(10.5, 12, 5.8, 1.8)
    c.circle(10.5, 12, 1.6)
    c.circle(19.2, 6.8, 1.3)
    c.line([(19.2, 6.8), (19.2, 14.5), (16.5, 17)], 1.4)


def drum_body(c, cx, top, rx, ry, h, lugs=True, stroke=1.8):
    """Side view of a drum: top head ellipse and shell."""
    c.ellipse_ring(cx, top, rx, ry, stroke)
    c.line([(cx - rx, top), (cx - rx, top + h)], stroke, caps=False)
    c.line([(cx + rx, top), (cx + rx, top + h)], stroke, caps=False)
    c.line(ellipse_pts(cx, top + h, rx, ry, 0, 180, 24), stroke, caps=False)
    if lugs:
        n = 3
        for i in range(n):
            x = cx - rx + (i + 1) * 2 * rx / (n + 1)
            yb = top + ry * math.sin(math.acos(max(-1.0, min(1.0, (x - cx) / rx))))
            c.line([(x, yb + 1.4), (x, yb + h - 1.2)], 1.0, caps=False)


def cymbal_shape(c, cx, cy, rx, ry=1.4):
    c.poly(ellipse_pts(cx, cy, rx, ry, 180, 360, 24) + [(cx + rx, cy + 0.4), (cx - rx, cy + 0.4)])
    c.circle(cx, cy - ry - 0.2, 1.0)


def stand(c, x, top, bottom, spread=4.5, w=1.3):
    c.line([(x, top), (x, bottom - 2.5)], w)
    c.line([(x - spread, bottom), (x, bottom - 2.5), (x + spread, bottom)], w)


def drumkit(c):
    cymbal_shape(c, 4.5, 5.5, 4.2, 1.0)
    stand(c, 4.5, 6, 22, 2.5, 1.0)
    cymbal_shape(c, 19.5, 4.5, 4.2, 1.0)
    stand(c, 19.5, 5, 22, 2.5, 1.0)
    drum_body(c, 8.6, 8.5, 3.2, 1.1, 3.2, lugs=False, stroke=1.4)
    drum_body(c, 15.4, 8.5, 3.2, 1.1, 3.2, lugs=False, stroke=1.4)
    c.circle(12, 16.5, 6.3)
    c.ring(12, 16.5, 3.6, 1.2, erase=True)
    c.circle(12, 16.5, 1.0, erase=True)


def kick(c):
    c.ring(12, 11, 9, 2.2)
    c.ring(12, 11, 5.3, 1.4)
    c.circle(12, 11, 1.8)
    for a in range(0, 360, 45):
        c.circle(12 + 9 * math.cos(math.radians(a)), 11 + 9 * math.sin(math.radians(a)), 1.3)
    c.line([(6, 19), (4, 23)], 1.8)
    c.line([(18, 19), (20, 23)], 1.8)


def hihat(c):
    cymbal_shape(c, 12, 5.5, 10)
    c.line(ellipse_pts(12, 8.2, 10, 1.4, 0, 180, 24) + [(2, 8.2)], 1.2, caps=False)
    c.poly(ellipse_pts(12, 8.2, 10, 1.4, 0, 180, 24))
    stand(c, 12, 3, 22.5, 6, 1.6)


def snare(c):
    drum_body(c, 12, 11, 9.5, 3.0, 7.5)
    c.line([(3.5, 2.5), (13.5, 9.5)], 1.5)
    c.line([(20.5, 2.5), (10.5, 9.5)], 1.5)


def tom(c):
    drum_body(c, 12, 6, 7.5, 2.6, 10.5)
    c.line([(12, 19.5), (12, 23)], 1.6)
    c.line([(5, 2.5), (11, 5.5)], 1.4)


def floor_tom(c):
    drum_body(c, 12, 4.5, 8, 2.6, 12)
    c.line([(4.8, 13), (3, 23)], 1.5)
    c.line([(19.2, 13), (21, 23)], 1.5)
    c.line([(12, 19.5), (12, 23)], 1.5)


def cymbal(c):
    def f(s):
        cymbal_shape(s, 12, 7, 10.5, 1.8)
    rotated(c, 8, f)
    stand(c, 12, 7, 22.5, 6, 1.6)


def percussion(c):
    # a pair of congas
    for cx, top, h in ((7.5, 4, 18), (16.5, 6.5, 15.5)):
        rx = 4.2
        c.ellipse_ring(cx, top, rx, 1.3, 1.5)
        c.line([(cx - rx, top), (cx - rx + 1.2, top + h * 0.45), (cx - rx + 0.4, top + h)], 1.5, caps=False)
        c.line([(cx + rx, top), (cx + rx - 1.2, top + h * 0.45), (cx + rx - 0.4, top + h)], 1.5, caps=False)
        c.line([(cx - rx + 0.4, top + h), (cx + rx - 0.4, top + h)], 1.5)
        c.line([(cx - rx + 1.2, top + h * 0.45), (cx + rx - 1.2, top + h * 0.45)], 1.0, caps=False)


def condenser(c):
    # large-diaphragm microphone in its shock mount
    c.rect(7.5, 1.5, 16.5, 15, r=4.5)
    for y in (5, 8, 11):
        c.line([(9.3, y), (14.7, y)], 0.9, erase=True)
    c.arc(12, 9.5, 7, 20, 160, 1.5)
    c.line([(12, 16.5), (12, 21)], 1.8)
    c.line([(7, 22), (17, 22)], 1.8)


def handheld_mic(c, grille=True):
    def f(s):
        s.circle(12, 5.5, 4.5)
        if grille:
            s.line([(8, 5.5), (16, 5.5)], 0.9, erase=True)
        s.poly([(8.6, 9.5), (15.4, 9.5), (13.6, 22), (10.4, 22)])
        s.line([(9.2, 11.5), (14.8, 11.5)], 0.9, erase=True)
    return f


def wireless(c):
    def f(s):
        handheld_mic(s)(s)
    sub = Canvas(c.w, c.h)
    f(sub)
    sub.img = sub.img.resize((sub.img.width * 4 // 5, sub.img.height * 4 // 5), Image.Resampling.BICUBIC)
    big = Image.new("L", (c.img.width, c.img.height), 0)
    big.paste(sub.img, (0, c.img.height // 5))
    sub.img = big.rotate(-20, resample=Image.Resampling.BICUBIC)
    c.paste_mask(sub)
    waves(c, 12, 4, 4.5, n=3, spread=40, w=1.5, gap=3.2, a=-30)


def dynamic_mic(c):
    rotated(c, -30, handheld_mic(c))


def dynamic_stand(c):
    c.glyph(MI, 0xE029)


def guitar_upright(neck_len, body, pegs, soundhole):
    """A guitar drawn pointing up; rotated by the caller."""
    def f(s):
        cx = 12
        if body == "acoustic":
            s.circle(cx, 17.5, 5.5)
            s.circle(cx, 11.8, 4.2)
            s.rect(cx - 4, 12, cx + 4, 17, r=1)
            if soundhole:
                s.circle(cx, 13.5, 1.8, erase=True)
            s.rect(cx - 2.2, 19.2, cx + 2.2, 20.2, erase=True)
        else:
            s.poly([(cx - 5.2, 12.5), (cx - 3.6, 10.2), (cx - 1.2, 12), (cx + 1.6, 11.5), (cx + 3.6, 9.0),
                    (cx + 5.2, 12.5), (cx + 4.6, 16), (cx + 6, 20), (cx + 3.2, 22.6), (cx - 3.2, 22.6),
                    (cx - 6, 20), (cx - 4.6, 16)])
            s.rect(cx - 2.6, 15.2, cx + 2.6, 16.2, erase=True)
            s.rect(cx - 2.6, 18.2, cx + 2.6, 19.2, erase=True)
        top = 10 - neck_len
        s.rect(cx - 0.9, top, cx + 0.9, 12)
        s.rect(cx - 1.6, top - 3.5, cx + 1.6, top + 0.5, r=0.8)
        for i in range(pegs // 2):
            y = top - 2.8 + i * (3.5 / max(1, pegs // 2))
            s.line([(cx - 2.8, y), (cx - 1.5, y)], 0.8, caps=False)
            s.line([(cx + 1.5, y), (cx + 2.8, y)], 0.8, caps=False)
    return f


def acoustic_guitar(c):
    rotated(c, -40, guitar_upright(5.5, "acoustic", 6, True))


def electric_bass(c):
    rotated(c, -40, guitar_upright(8.5, "electric", 4, False))


def bass_amp(c):
    c.rect(3, 1.5, 21, 6, r=1.2)
    for x in (6.5, 9.5, 12.5):
        c.circle(x, 3.8, 0.9, erase=True)
    c.frame(3, 7, 21, 22.5, 1.8, r=1.2)
    c.ring(12, 14.7, 5.2, 1.6)
    c.circle(12, 14.7, 2.0)


def keyboard_synth(c):
    c.frame(1.5, 5, 22.5, 19, 1.6, r=1.5)
    c.rect(1.5, 11, 22.5, 19, r=1.5)
    for i in range(1, 8):
        x = 1.5 + i * 21 / 8
        c.line([(x, 11.5), (x, 18.2)], 0.7, erase=True, caps=False)
    for i in (1, 2, 4, 5, 6):
        x = 1.5 + i * 21 / 8
        c.rect(x - 0.9, 11, x + 0.9, 15.2)
    for x in (5, 8.5):
        c.circle(x, 8, 1.2)
    c.rect(12, 7.2, 20, 8.8, r=0.6)


def organ(c):
    heights = [9, 12, 15, 17, 15, 12, 9]
    for i, h in enumerate(heights):
        x = 2.5 + i * 3.0
        c.rect(x, 19 - h, x + 2.2, 19, r=1.1)
        c.rect(x + 0.6, 19 - h + 2.5, x + 1.6, 19 - h + 3.5, erase=True)
    c.rect(1.5, 19.5, 22.5, 22.5, r=0.8)


def mallet(c):
    for i in range(5):
        x = 2 + i * 4.2
        h = 11 - i * 1.4
        c.rect(x, 21 - h, x + 3.1, 21, r=0.7)
    c.line([(6, 10), (14.5, 2.5)], 1.2)
    c.circle(5.5, 10.5, 1.8)
    c.line([(12, 11), (20, 3.5)], 1.2)
    c.circle(12, 11.3, 1.8)


def flute(c):
    def f(s):
        s.rect(10.6, 0.5, 13.4, 23.5, r=1.0)
        s.circle(12, 4, 0.8, erase=True)
        for y in (9, 11.5, 14, 17, 19.5):
            s.circle(12, y, 0.7, erase=True)
        s.rect(10.2, 6, 13.8, 6.8)
    rotated(c, -55, f)


def trumpet(c):
    # mouthpiece left, bell right, three valves on top
    c.line([(1.5, 13), (15, 13)], 1.5)
    c.rect(0.8, 11.8, 2.4, 14.2, r=0.6)
    c.poly([(14, 11.6), (21.8, 8), (21.8, 18), (14, 14.4)])
    c.line([(5, 13), (5, 18.5), (15, 18.5), (15, 14)], 1.4, caps=False)
    for x in (7.5, 10, 12.5):
        c.rect(x - 0.9, 7.5, x + 0.9, 13)
        c.rect(x - 1.3, 6.2, x + 1.3, 7.4, r=0.5)


def trombone(c):
    c.line([(2, 8), (17, 8)], 1.4)
    c.line([(2, 8), (2, 13.5), (19, 13.5)], 1.4)
    c.line([(6, 8), (6, 17.5), (22, 17.5)], 1.3)
    c.poly([(15, 6.6), (22.5, 3), (22.5, 13), (15, 9.4)])
    c.rect(18.3, 12.2, 20.3, 14.8, r=0.6)
    c.line([(9, 13.5), (9, 17.5)], 1.2, caps=False)


def double_bass(c):
    cx = 12
    c.circle(cx, 17, 5.0)
    c.circle(cx, 11, 3.8)
    c.rect(cx - 3.3, 11, cx + 3.3, 17, r=1)
    c.poly([(cx - 5.4, 13.4), (cx - 3.3, 13.6), (cx - 3.3, 15.4), (cx - 5.4, 15.6)], erase=True)
    c.poly([(cx + 5.4, 13.4), (cx + 3.3, 13.6), (cx + 3.3, 15.4), (cx + 5.4, 15.6)], erase=True)
    c.line([(cx - 1.6, 12.5), (cx - 1.9, 17)], 0.6, erase=True)
    c.line([(cx + 1.6, 12.5), (cx + 1.9, 17)], 0.6, erase=True)
    c.rect(cx - 0.8, 0.8, cx + 0.8, 11)
    c.circle(cx + 0.4, 1.5, 1.4)
    c.line([(cx, 21.5), (cx, 23.5)], 1.0)
    c.rect(cx - 1.4, 18.6, cx + 1.4, 19.2, erase=True)


def podium(c):
    c.poly([(4, 12), (20, 12), (17, 22.5), (7, 22.5)])
    c.rect(3, 10.5, 21, 12.5, r=0.6)
    c.rect(8, 15, 16, 17, erase=True)
    c.line([(12, 10.5), (12, 7), (14.5, 4)], 1.1)
    c.circle(15, 3.3, 1.5)


def stompbox(c):
    c.rect(4.5, 1.5, 19.5, 22.5, r=2.5)
    c.circle(8.5, 6, 1.8, erase=True)
    c.circle(15.5, 6, 1.8, erase=True)
    c.text("FX", ROBOTO_BOLD, 6.5, 12, 12, erase=True)
    c.circle(12, 18.3, 2.6, erase=True)
    c.circle(12, 18.3, 1.5)


def line_array(c):
    boxes = [(3.5, 1.0, 0), (4.0, 6.5, 4), (5.0, 12.0, 9), (6.5, 17.5, 15)]
    for x, y, ang in boxes:
        def f(s, x=x, y=y):
            s.poly([(x, y), (x + 14, y), (x + 13, y + 4.4), (x + 1, y + 4.4)])
        rotated(c, -ang, f)
    c.line([(11, 0.3), (11, 1.3)], 0.8)


def subwoofer(c):
    c.frame(1.5, 4, 22.5, 20, 1.8, r=1.5)
    c.ring(12, 12, 5.2, 1.8)
    c.circle(12, 12, 2.4)
    for x, y in ((4.5, 7), (19.5, 7), (4.5, 17), (19.5, 17)):
        c.circle(x, y, 0.8)


def wedge(c):
    c.poly([(2, 21), (22, 21), (22, 15), (8, 5.5), (2, 9)])
    c.ellipse_ring(14.2, 13.8, 3.0, 3.6, 1.3, erase=True)
    c.circle(14.2, 13.8, 1.1, erase=True)
    c.line([(1.5, 22.8), (22.5, 22.8)], 1.0)


def audience(c):
    for x in (6, 12, 18):
        c.circle(x, 6, 2.6)
        c.ellipse(x - 4, 9.3, x + 4, 17)
    c.rect(0, 13.4, 24, 24, erase=True)
    for x in (3, 9, 15, 21):
        c.circle(x, 13.5, 2.7, erase=True)
        c.circle(x, 13.5, 2.2)
        c.ellipse(x - 4.0, 17, x + 4.0, 26)
    c.rect(0, 22.5, 24, 24, erase=True)


def di_box(c):
    c.rect(2, 4.5, 22, 19.5, r=2)
    c.text("DI", ROBOTO_BOLD, 8, 12, 11, erase=True)
    c.circle(6, 16.5, 1.4, erase=True)
    c.circle(18, 16.5, 1.4, erase=True)


def media(n):
    def f(c):
        c.glyph(MI, 0xE405, size=22, dx=-3, dy=1)
        c.circle(17.5, 16.5, 6.5)
        c.text(str(n), ROBOTO_BOLD, 9.5, 17.5, 16.8, erase=True)
    return f


def mixer_console(c):
    c.frame(1.5, 2, 22.5, 22, 1.6, r=2)
    for i, y in enumerate((8, 14, 10, 16)):
        x = 5.8 + i * 4.1
        c.line([(x, 5.5), (x, 18.5)], 0.8, caps=False)
        c.rect(x - 1.5, y - 1.0, x + 1.5, y + 1.0, r=0.4)


def letter(ch):
    def f(c):
        c.circle(12, 12, 10.5)
        c.text(ch, ROBOTO_BOLD, 14, 12, 12.3, erase=True)
    return f


CHANNEL_ICONS = [
    ("消除", "Clear", no_entry),
    ("微笑", "Smile", mi(0xE0ED)),
    ("星1", "Star1", mi(0xE838)),
    ("星2", "Star2", mi(0xE8D0)),
    ("男声", "Male", mi(0xE4EB)),
    ("女声", "Female", mi(0xE13E)),
    ("男+女", "Male & Female", mdi(0xF2E8)),
    ("众人", "Choir", mi(0xF233)),
    ("男主持", "Male Host", host(0xE4EB)),
    ("女主持", "Female Host", host(0xE13E)),
    ("DJ", "DJ", turntable),
    ("架子鼓", "Drumkit", drumkit),
    ("底鼓(大鼓)", "Kick", kick),
    ("踩镲", "Hi-Hat", hihat),
    ("军鼓", "Snare", snare),
    ("通鼓", "Tom", tom),
    ("落地通鼓", "F.Tom", floor_tom),
    ("吊镲", "Cymbal", cymbal),
    ("打击乐", "Perc.", percussion),
    ("48V", "Condenser", condenser),
    ("无线话筒", "Wireless", wireless),
    ("动圈话筒", "Dynamic", dynamic_mic),
    ("动圈话筒", "Dynamic", dynamic_stand),
    ("原声吉他", "A.Guitar", acoustic_guitar),
    ("电吉他", "E.Guitar", mdi(0xF2C4)),
    ("电贝斯", "E.Bass", electric_bass),
    ("吉他音箱", "Guitar Amp", mdi(0xF030)),
    ("贝斯音箱", "Bass Amp", bass_amp),
    ("钢琴", "Piano", mi(0xE521)),
    ("电子琴", "Keyboard", keyboard_synth),
    ("风琴", "Organ", organ),
    ("槌击乐器", "Mallet", mallet),
    ("长笛", "Flute", flute),
    ("萨克斯风", "Saxophone", mdi(0xF609)),
    ("长号", "Trombone", trombone),
    ("小号", "Trumpet", trumpet),
    ("弦乐组", "Strings", mdi(0xF60F)),
    ("原声贝斯", "A.Bass", double_bass),
    ("头戴式耳机", "Headset", mi(0xE311)),
    ("讲台话筒", "Podium", podium),
    ("效果器", "FX", stompbox),
    ("处理器", "Processor", mi(0xE322)),
    ("主扩声控制系统", "FoH", line_array),
    ("扬声器", "Speaker", mi(0xE32D)),
    ("低音炮", "Sub", subwoofer),
    ("舞台监听音箱", "Wedge", wedge),
    ("入耳式监听", "In-Ears", mi(0xE023)),
    ("监听设备", "Monitor", mi(0xF01F)),
    ("观众", "Audience", audience),
    ("直插盒", "DI", di_box),
    ("媒体1", "Media1", media(1)),
    ("媒体2", "Media2", media(2)),
    ("媒体3", "Media3", media(3)),
    ("混音器", "Mixer", mixer_console),
    ("视频录制", "Video", mi(0xE04B)),
    ("电脑", "PC", mi(0xE30A)),
    ("美元", "Dollar", mi(0xE227)),
    ("左", "Left", letter("L")),
    ("右", "Right", letter("R")),
]

CHANNEL_ICON_SIZE = 40

# (path, size, drawing) for every monochrome image
MONO = [
    ("res/common/img_back.png", 32, mi(0xE5C4)),
    ("res/common/img_home.png", 32, mi(0xE88A)),
    ("res/common/img_edit.png", 32, mi(0xE3C9)),
    ("res/common/img_drag.png", 32, drag_handle),
    ("res/common/img_link.png", 20, mi(0xE157)),
    ("res/common/img_fullscreen.png", 32, mi(0xE5D0)),
    ("res/common/img_offline.png", 32, mi(0xE646)),
    ("res/common/img_online.png", 32, mi(0xE63C)),
    ("res/common/img_arrow_left.png", 32, mi(0xE314)),
    ("res/common/img_arrow_right.png", 32, mi(0xE315)),
    ("res/common/img_phase_normal.png", 32, phase(False)),
    ("res/common/img_phase_reverse.png", 32, phase(True)),
    ("res/assets/arrow/img_arrow_down.png", 32, mi(0xE313)),
    ("res/assets/arrow/img_arrow_up.png", 32, mi(0xE316)),
    ("res/media/img_bluetooth.png", 120, mi(0xE1A7)),
    ("res/media/img_optical.png", 120, optical),
    ("res/media/img_coaxial.png", 120, coaxial),
    ("res/media/img_usbaudio.png", 120, usbaudio),
    ("res/media/img_usb_music.png", 32, usb_music),
    ("res/media/img_usb_music_small.png", 24, usb_music),
    ("res/media/img_record_small.png", 24, record_small),
    ("res/media/png_icon_play.png", 48, mi(0xE037)),
    ("res/media/png_icon_pause.png", 48, mi(0xE034)),
    ("res/media/png_icon_prev_song.png", 48, mi(0xE045)),
    ("res/media/png_icon_next_song.png", 48, mi(0xE044)),
    ("res/media/png_icon_repeat_all.png", 48, mi(0xE040)),
    ("res/media/png_icon_repeat_one.png", 48, mi(0xE041)),
    ("res/media/png_icon_leave_folder.png", 48, mi(0xE9A3)),
    ("res/media/png_icon_pageup.png", 48, mi(0xEACF)),
    ("res/media/png_icon_pagedown.png", 48, mi(0xEAD0)),
    ("res/media/png_icon_refresh.png", 48, mi(0xE5D5)),
    ("res/setting/png_icon_mode.png", 32, mi(0xE53B)),
    ("res/setting/png_icon_copy.png", 32, mi(0xE14D)),
    ("res/setting/png_icon_mute.png", 32, mi(0xE04F)),
    ("res/setting/png_icon_network.png", 32, mi(0xEB2F)),
    ("res/setting/png_icon_lang.png", 32, mi(0xE894)),
    ("res/setting/png_icon_setting.png", 32, mi(0xE8B8)),
    ("res/setting/png_icon_group.png", 32, mi(0xF233)),
    ("res/setting/png_icon_dca.png", 32, dca),
    ("res/setting/png_icon_ok.png", 32, mi(0xE5CA)),
    ("res/setting/png_icon_wifi_conn.png", 32, mi(0xE63E)),
    ("res/setting/png_icon_wifi_disconn.png", 32, mi(0xE648)),
    ("res/png_icon_back.png", 32, mi(0xE2EA)),
    ("res/png_pc_conn.png", 48, pc_conn),
]

# ---- coloured pictures ---------------------------------------------------

SLIDER_COLOURS = {
    "black": (40, 40, 44),
    "blue": (41, 128, 220),
    "gold": (214, 170, 60),
    "green": (46, 170, 80),
    "grey": (150, 152, 158),
    "orange": (240, 130, 30),
    "red": (220, 45, 45),
}


def shade(rgb, f):
    return tuple(max(0, min(255, round(v * f))) for v in rgb)


def slider_knob(w, h, rgb):
    """Fader cap: a rounded cap in the channel colour with a contrasting centre line."""
    c = Canvas(w, h, grid=0, colour=True)
    r = max(2.0, h / 8)
    c.rect(0, 0, w, h, r=r, fill=shade(rgb, 0.45) + (255,))
    c.rect(1, 1, w - 1, h / 2, r=r * 0.7, fill=shade(rgb, 1.15) + (255,))
    c.rect(1, h / 2, w - 1, h - 1, r=r * 0.7, fill=shade(rgb, 0.8) + (255,))
    for dy in (-h * 0.28, h * 0.28):
        c.rect(3, h / 2 + dy - 0.5, w - 3, h / 2 + dy + 0.5, fill=shade(rgb, 0.55) + (255,))
    line = (255, 255, 255, 255) if sum(rgb) < 600 else (20, 20, 20, 255)
    c.rect(1, h / 2 - 1, w - 1, h / 2 + 1, fill=line)
    return c.image()


def disc_body(size):
    c = Canvas(size, size, colour=True)
    c.circle(12, 12, 11.9, fill=(18, 18, 20, 255))
    for i, r in enumerate([11.0, 10.2, 9.4, 8.6, 7.8, 7.0, 6.2]):
        c.ring(12, 12, r, 0.12, fill=(58, 58, 64, 255) if i % 2 else (40, 40, 46, 255))
    c.circle(12, 12, 4.6, fill=(205, 40, 40, 255))
    c.ring(12, 12, 4.6, 0.25, fill=(120, 20, 20, 255))
    # an off-centre mark on the label shows the turning
    c.rect(11.2, 8.0, 12.8, 10.2, r=0.5, fill=(250, 230, 190, 255))
    c.arc(12, 12, 3.4, 120, 200, 0.55, fill=(250, 230, 190, 255))
    c.circle(12, 12, 0.55, fill=(230, 230, 230, 255))
    return c.image()


def disc_mask(size):
    """Static sheen laid over the turning record."""
    c = Canvas(size, size, colour=True)
    sheen = Canvas(size, size)
    sheen.poly([(12, 12)] + ellipse_pts(12, 12, 11.5, 11.5, 200, 250, 16))
    sheen.poly([(12, 12)] + ellipse_pts(12, 12, 11.5, 11.5, 20, 70, 16))
    sheen.circle(12, 12, 4.8, erase=True)
    m = sheen.mask().point(lambda v: v * 60 // 255)
    out = Image.new("RGBA", (size, size), (255, 255, 255, 0))
    out.putalpha(m)
    edge = Canvas(size, size)
    edge.ring(12, 12, 11.75, 0.35)
    e = Image.new("RGBA", (size, size), (90, 90, 96, 0))
    e.putalpha(edge.mask())
    del c
    return Image.alpha_composite(out, e)


def tonearm():
    """Tone arm, 100 x 48, pivot at (89, 12); at angle 0 the head rests on the record."""
    c = Canvas(100, 48, grid=0, colour=True)
    silver = (200, 203, 210, 255)
    dark = (110, 112, 120, 255)
    c.circle(89, 12, 8.5, fill=dark)
    c.circle(89, 12, 6.0, fill=silver)
    c.circle(89, 12, 2.0, fill=dark)
    c.rect(92, 7, 99, 17, r=2, fill=dark)  # counterweight
    c.line([(89, 12), (40, 30), (14, 36)], 3.0, fill=silver)
    c.poly([(2, 31), (15, 31), (17, 41), (4, 43)], fill=dark)   # head shell
    c.rect(5, 42, 9, 45, fill=silver)                           # stylus
    return c.image()


def loading_frames(size=48, n=12):
    frames = []
    for f in range(n):
        c = Canvas(size, size, colour=True)
        for i in range(n):
            a = math.radians(i * 360 / n - 90)
            age = (f - i) % n
            lvl = max(70, 255 - age * 22)
            c.circle(12 + 8.5 * math.cos(a), 12 + 8.5 * math.sin(a), 1.7, fill=(lvl, lvl, lvl, 255))
        frames.append(c.image())
    return frames


def save_gif(frames, path):
    """Animated GIF with a transparent background (GIF alpha is on or off)."""
    pal_frames = []
    for im in frames:
        a = im.getchannel("A").point(lambda v: 255 if v >= 128 else 0)
        rgb = im.convert("RGB").quantize(colors=255, method=Image.Quantize.MEDIANCUT)
        p = Image.new("P", im.size, 255)
        p.putpalette(rgb.getpalette()[:765] + [0, 0, 0])
        p.paste(rgb, mask=a)
        p.info["transparency"] = 255
        pal_frames.append(p)
    pal_frames[0].save(path, save_all=True, append_images=pal_frames[1:], duration=80, loop=0,
                       transparency=255, disposal=2, optimize=False)


# ---- pictures compiled into the program ----------------------------------

def wordmark(w, h, with_sub):
    img = Image.new("RGBA", (w * 4, h * 4), (0, 0, 0, 0))
    from PIL import ImageDraw
    d = ImageDraw.Draw(img)
    big = draw.font(ROBOTO_BOLD, round(h * 4 * (0.62 if with_sub else 0.8)))
    y = h * 4 * (0.40 if with_sub else 0.5)
    d.text((w * 2, y), "KT40", font=big, fill=(255, 255, 255, 255), anchor="mm")
    if with_sub:
        small = draw.font(ROBOTO_REGULAR, round(h * 4 * 0.2))
        d.text((w * 2, h * 4 * 0.84), "DIGITAL MIXER", font=small, fill=(120, 200, 255, 255), anchor="mm")
    return img.convert("RGBa").resize((w, h), Image.Resampling.BOX).convert("RGBA")


DESKTOP_ICON_SIZES = (48, 128, 256)


def app_icon(size):
    c = Canvas(size, size, colour=True)
    c.rect(1, 1, 23, 23, r=4.5, fill=(36, 44, 58, 255))
    for i, y in enumerate((9, 14, 7, 12)):
        x = 6 + i * 4
        c.line([(x, 5), (x, 19)], 0.7, fill=(120, 130, 150, 255), caps=False)
        col = (220, 45, 45, 255) if i == 3 else (230, 232, 236, 255)
        c.rect(x - 1.5, y - 1, x + 1.5, y + 1, r=0.4, fill=col)
    return c.image()


# --------------------------------------------------------------------------

def icon_name(i, zh, en):
    return "%02d.%s_%s.png" % (i, zh, en)


def main():
    out = sys.argv[1]
    files = []

    def save(img, rel, target=None):
        path = os.path.join(out, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        img.save(path, optimize=True)
        files.append((rel, target or rel))

    for rel, size, fn in MONO:
        c = Canvas(size, size)
        fn(c)
        save(c.image(WHITE), rel)

    for name, rgb in SLIDER_COLOURS.items():
        save(slider_knob(44, 24, rgb), "res/assets/slider/normal/img_slider_%s.png" % name)
        save(slider_knob(28, 16, rgb), "res/assets/slider/small/img_slider_%s.png" % name)
    save(slider_knob(44, 24, SLIDER_COLOURS["grey"]), "res/common/img_slider_normal.png")
    save(slider_knob(28, 16, SLIDER_COLOURS["grey"]), "res/common/img_slider_small.png")

    save(disc_body(96), "res/media/img_disc_body.png")
    save(disc_mask(96), "res/media/img_disc_mask.png")
    save(tonearm(), "res/media/img_disc_tonearm.png")

    gif = os.path.join(out, "res/common/img_loading.gif")
    save_gif(loading_frames(), gif)
    files.append(("res/common/img_loading.gif", "res/common/img_loading.gif"))

    for i, (zh, en, fn) in enumerate(CHANNEL_ICONS, start=1):
        c = Canvas(CHANNEL_ICON_SIZE, CHANNEL_ICON_SIZE)
        fn(c)
        save(c.image(WHITE), "ch_icons/%02d.png" % i, "res/ch_icons/" + icon_name(i, zh, en))
    # the blank icon keeps an upper-case short name on the volume
    save(Image.new("RGBA", (CHANNEL_ICON_SIZE, CHANNEL_ICON_SIZE), (255, 255, 255, 0)),
         "ch_icons/blank.png", "res/ch_icons/!BLANK.PNG")

    builtin = os.path.join(out, "builtin")
    os.makedirs(builtin, exist_ok=True)
    wordmark(140, 36, False).save(os.path.join(builtin, "logo_140x36.png"), optimize=True)
    wordmark(160, 64, True).save(os.path.join(builtin, "logo_160x64.png"), optimize=True)
    app_icon(116).save(os.path.join(builtin, "app_116x116.png"), optimize=True)
    # The desktop's icon theme sizes, for the installed menu entry.
    for size in DESKTOP_ICON_SIZES:
        app_icon(size).save(os.path.join(builtin, "kt40_%d.png" % size), optimize=True)

    with open(os.path.join(out, "files.txt"), "w", encoding="utf-8") as f:
        for src, dst in files:
            f.write("%s\t%s\n" % (src, dst))


if __name__ == "__main__":
    main()
