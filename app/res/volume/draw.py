"""Small anti-aliased drawing kit for the interface images.

Shapes are given in a 24-unit design grid (the grid of the Material icon
fonts), drawn four times over size and reduced, which gives clean edges
without a vector renderer. Monochrome icons are an alpha mask under one
colour so that the interface can tint them; coloured pictures draw into an
RGBA layer directly.
"""
import math

from PIL import Image, ImageDraw, ImageFont

SS = 4  # supersampling factor

MATERIAL_ICONS = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"
MDI_ICONS = "/usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf"
ROBOTO_BOLD = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf"
ROBOTO_REGULAR = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf"

_font_cache = {}


def font(path, px):
    key = (path, px)
    if key not in _font_cache:
        _font_cache[key] = ImageFont.truetype(path, px)
    return _font_cache[key]


class Canvas:
    """Drawing surface of w x h pixels whose shapes use design units.

    `grid` units span the shorter side (24 by default), centred on the longer one;
    grid 0 means plain pixels of the finished picture.
    In mask mode each shape sets or clears coverage; in colour mode it paints
    the given RGBA colour.
    """

    def __init__(self, w, h, grid=24.0, colour=False):
        self.w, self.h = w, h
        self.colour = colour
        mode = "RGBA" if colour else "L"
        self.img = Image.new(mode, (w * SS, h * SS), (0, 0, 0, 0) if colour else 0)
        self.d = ImageDraw.Draw(self.img)
        side = min(w, h)
        if grid:
            self.k = side * SS / grid
            self.ox = (w - side) * SS / 2
            self.oy = (h - side) * SS / 2
        else:  # pixel units
            self.k, self.ox, self.oy = SS, 0.0, 0.0

    # --- coordinates -------------------------------------------------------
    def p(self, x, y):
        return (self.ox + x * self.k, self.oy + y * self.k)

    def s(self, v):
        return v * self.k

    def _fill(self, fill, erase):
        if self.colour:
            return (0, 0, 0, 0) if erase else fill
        return 0 if erase else 255

    # --- shapes ------------------------------------------------------------
    def rect(self, x0, y0, x1, y1, r=0.0, fill=None, erase=False):
        a, b = self.p(x0, y0), self.p(x1, y1)
        f = self._fill(fill, erase)
        if r > 0:
            self.d.rounded_rectangle([a, b], radius=self.s(r), fill=f)
        else:
            self.d.rectangle([a, b], fill=f)

    def frame(self, x0, y0, x1, y1, w, r=0.0, fill=None, erase=False):
        """Outline of a rectangle whose stroke lies inside the box."""
        a, b = self.p(x0, y0), self.p(x1, y1)
        f = self._fill(fill, erase)
        self.d.rounded_rectangle([a, b], radius=self.s(r), outline=f, width=max(1, round(self.s(w))))

    def ellipse(self, x0, y0, x1, y1, fill=None, erase=False):
        self.d.ellipse([self.p(x0, y0), self.p(x1, y1)], fill=self._fill(fill, erase))

    def circle(self, cx, cy, r, fill=None, erase=False):
        self.ellipse(cx - r, cy - r, cx + r, cy + r, fill, erase)

    def ring(self, cx, cy, r, w, fill=None, erase=False):
        """Circle outline of stroke w centred on radius r."""
        self.ellipse_ring(cx, cy, r, r, w, fill, erase)

    def ellipse_ring(self, cx, cy, rx, ry, w, fill=None, erase=False):
        a = self.p(cx - rx - w / 2, cy - ry - w / 2)
        b = self.p(cx + rx + w / 2, cy + ry + w / 2)
        self.d.ellipse([a, b], outline=self._fill(fill, erase), width=max(1, round(self.s(w))))

    def poly(self, pts, fill=None, erase=False):
        self.d.polygon([self.p(x, y) for x, y in pts], fill=self._fill(fill, erase))

    def line(self, pts, w, fill=None, erase=False, caps=True):
        """Polyline of width w with round joints and (optionally) round caps."""
        f = self._fill(fill, erase)
        q = [self.p(x, y) for x, y in pts]
        self.d.line(q, fill=f, width=max(1, round(self.s(w))), joint="curve")
        if caps:
            for x, y in (pts[0], pts[-1]):
                self.circle(x, y, w / 2, fill, erase)

    def arc(self, cx, cy, r, a0, a1, w, fill=None, erase=False, caps=True):
        """Arc from angle a0 to a1 (degrees, clockwise from 3 o'clock)."""
        n = max(8, int(abs(a1 - a0) / 4))
        pts = [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
                cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]
        self.line(pts, w, fill, erase, caps)

    def glyph(self, path, cp, size=24.0, dx=0.0, dy=0.0, fill=None, erase=False):
        """An icon-font glyph whose em box spans `size` units from (dx, dy)."""
        f = font(path, max(1, round(self.s(size))))
        x, y = self.p(dx, dy)
        self.d.text((x, y), chr(cp), font=f, fill=self._fill(fill, erase))

    def text(self, s, path, px_units, cx, cy, fill=None, erase=False):
        """Text centred on (cx, cy); px_units is the font size in design units."""
        f = font(path, max(1, round(self.s(px_units))))
        x, y = self.p(cx, cy)
        self.d.text((x, y), s, font=f, fill=self._fill(fill, erase), anchor="mm")

    def paste_mask(self, other, erase=False):
        """Adds (or removes) the coverage of another mask canvas of the same size."""
        if erase:
            inv = other.img.point(lambda v: 255 - v)
            self.img = Image.composite(self.img, Image.new("L", self.img.size, 0), inv)
        else:
            self.img = Image.composite(Image.new("L", self.img.size, 255), self.img, other.img)
        self.d = ImageDraw.Draw(self.img)

    # --- results -----------------------------------------------------------
    def mask(self):
        assert not self.colour
        return self.img.resize((self.w, self.h), Image.Resampling.BOX)

    def image(self, rgb=(255, 255, 255)):
        """The finished picture: the mask under one colour, or the colour layer."""
        if self.colour:
            premul = self.img.convert("RGBa").resize((self.w, self.h), Image.Resampling.BOX)
            return premul.convert("RGBA")
        out = Image.new("RGBA", (self.w, self.h), rgb + (0,))
        out.putalpha(self.mask())
        return out


def gradient_v(w, h, top, bottom):
    """Vertical RGBA gradient image of w x h (full-size pixels)."""
    img = Image.new("RGBA", (w, h))
    px = img.load()
    for y in range(h):
        t = y / max(1, h - 1)
        c = tuple(round(top[i] + (bottom[i] - top[i]) * t) for i in range(4))
        for x in range(w):
            px[x, y] = c
    return img
