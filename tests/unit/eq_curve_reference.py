#!/usr/bin/env python3
"""Reference levels for the EQ curve tests (tests/unit/test_eq_curves.cpp).

Written independently of the C++ code: each filter is evaluated as a complex
transfer function H(e^jw) with unnormalised coefficients and complex
exponentials, in double precision. Run it to print the table the test holds.
"""
import cmath
import math
import struct

TWO_PI = 6.2831854820251465
FS = 48000.0


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def response_db(sections, f):
    w = TWO_PI * f / FS
    z1 = cmath.exp(-1j * w)
    total = 0.0
    for b0, b1, b2, a0, a1, a2 in sections:
        h = (b0 + b1 * z1 + b2 * z1 * z1) / (a0 + a1 * z1 + a2 * z1 * z1)
        total += 20 * math.log10(abs(h))
    return total


def peaking(f0, gain, q):
    w0 = f32(TWO_PI * f0 / FS)
    a = 10 ** f32(gain / 40)
    alpha = math.sin(w0) / (2 * q)
    c = math.cos(w0)
    return [(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a)]


def pass_sections(f0, qs, high):
    """qs: Q of each second-order section, 0 for a first-order one."""
    w0 = TWO_PI * f0 / FS
    c, s = math.cos(w0), math.sin(w0)
    out = []
    for q in qs:
        if q == 0:
            k = c / (1 + s)
            if high:
                out.append(((1 + k) / 2, -(1 + k) / 2, 0, 1, -k, 0))
            else:
                out.append(((1 - k) / 2, (1 - k) / 2, 0, 1, -k, 0))
        else:
            alpha = s / (2 * q)
            if high:
                out.append(((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha))
            else:
                out.append(((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha))
    return out


CASES = [
    # name, kind, f0, gain, q, shape, sections, frequencies
    ("band 1 kHz +6 dB Q 1", 2, 1000, 6.0, 1.0, 0, peaking(1000, 6.0, 1.0), [100, 700, 1000, 1400, 10000]),
    ("band 223.6 Hz -9.5 dB Q 4.3", 2, 223.6, -9.5, 4.3, 0, peaking(223.6, -9.5, 4.3), [50, 200, 223.6, 250, 2000]),
    ("high-pass Butterworth 24 dB at 100 Hz", 0, 100, 0, 1, 20,
     pass_sections(100, [1.3065644940070889, 0.5411964065845227], True), [25, 50, 100, 200, 1000]),
    ("low-pass Bessel 18 dB at 5 kHz", 1, 5000, 0, 1, 17,
     pass_sections(5000, [0, 0.5774155654292669], False), [1000, 5000, 10000, 15000, 20000]),
    ("high-pass Linkwitz-Riley 24 dB at 250 Hz", 0, 250, 0, 1, 24,
     pass_sections(250, [0.707106544800711, 0.707106544800711], True), [250, 60, 125, 500, 4000]),
    ("high-pass Butterworth 12 dB at 80 Hz", 0, 80, 0, 1, 8,
     pass_sections(80, [0.707106544800711], True), [80, 20, 40, 160, 800]),
]

for name, kind, f0, gain, q, shape, sections, freqs in CASES:
    levels = ", ".join("{%.10g, %.6f}" % (f, response_db(sections, f)) for f in freqs)
    print('    {"%s", %d, %g, %g, %g, %d, {%s}},' % (name, kind, f0, gain, q, shape, levels))
