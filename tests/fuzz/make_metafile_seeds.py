#!/usr/bin/env python3
"""Writes small metafile seeds for the WMF and EMF fuzz targets: every record kind the
players draw, with bitmaps of several depths and compressions, fonts and text, paths,
clipping and mapping modes, so the fuzzer starts from well-formed records of each kind.

Run from any folder: python3 make_metafile_seeds.py  (writes corpus/wmf and corpus/emf)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


# Device-independent bitmaps: (BITMAPINFOHEADER + palette, bits).
def dib(width, height, bits, palette=b"", compression=0, data=None, image_size=0):
    colours = len(palette) // 4
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, image_size, 2835, 2835, colours, 0)
    if data is None:
        row = ((width * bits + 31) // 32) * 4
        data = bytes((x * 37 + y * 11) & 0xFF for y in range(height) for x in range(row))
    return info + palette, data


def grey_palette(n):
    return b"".join(bytes([i * 255 // max(n - 1, 1)] * 3 + [0]) for i in range(n))


RLE8 = bytes([2, 1, 2, 2, 0, 0, 4, 3, 0, 0, 0, 2, 1, 1, 2, 2, 0, 1])
DIBS = [
    dib(4, 4, 24),
    dib(3, -2, 32),
    dib(8, 8, 1, grey_palette(2)),
    dib(5, 3, 8, grey_palette(4)),
    dib(4, 4, 4, grey_palette(16)),
    dib(4, 3, 8, grey_palette(4), compression=1, data=RLE8, image_size=len(RLE8)),
]


# ---- Windows metafiles: 16-bit words, parameters in reverse order on the wire.
def wrec(function, *words, raw=b""):
    body = b"".join(struct.pack("<h" if w < 0 else "<H", w) for w in words) + raw
    if len(body) % 2:
        body += b"\0"
    return struct.pack("<IH", 3 + len(body) // 2, function) + body


def colour(r, g, b):
    return [r | (g << 8), b]


def wmf(records, objects, placeable_box=None, inch=1440):
    records = b"".join(records) + wrec(0x0000)
    words = 9 + len(records) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, words, objects, 64, 0)
    if placeable_box is None:
        return header + records
    left, top, right, bottom = placeable_box
    p = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, left, top, right, bottom, inch, 0)
    checksum = 0
    for i in range(0, 20, 2):
        checksum ^= struct.unpack_from("<H", p, i)[0]
    return p + struct.pack("<H", checksum) + header + records


def wfont(height, weight, italic, face, escapement=0):
    raw = bytes([italic, 1, 0, 0, 0, 0, 0, 0]) + face.encode("latin-1").ljust(32, b"\0")
    return wrec(0x02FB, height, 0, escapement, 0, weight, raw=raw)


def wtext(x, y, text):
    raw = text.encode("cp1252")
    padded = raw + (b"\0" if len(raw) % 2 else b"")
    return wrec(0x0521, len(raw), raw=padded + struct.pack("<hh", y, x))


def wexttext(x, y, text, options, box=None):
    raw = text.encode("cp1252")
    rect = struct.pack("<hhhh", *box) if box else b""
    return wrec(0x0A32, y, x, len(raw), options, raw=rect + raw)


def wdib_record(function, words, info_bits):
    info, bits = info_bits
    return wrec(function, *words, raw=info + bits)


def wmf_shapes():
    r = [
        wrec(0x0103, 8),                       # SetMapMode anisotropic (skipped)
        wrec(0x020B, 0, 0),                    # SetWindowOrg
        wrec(0x020C, 960, 1440),               # SetWindowExt
        wrec(0x02FA, 0, 20, 0, *colour(200, 0, 0)),     # pen 0 solid red
        wrec(0x02FA, 0x2201, 0, 0, *colour(0, 0, 0)),   # pen 1 dashed, flat cap, miter
        wrec(0x02FC, 0, *colour(0, 128, 255), 0),       # brush 2 solid
        wrec(0x02FC, 2, *colour(0, 0, 0), 3),           # brush 3 hatched
        wrec(0x02FC, 1, 0, 0, 0),                       # brush 4 null
        wrec(0x012D, 0), wrec(0x012D, 2),
        wrec(0x041B, 300, 400, 100, 100),      # Rectangle (b, r, t, l)
        wrec(0x0418, 500, 900, 200, 500),      # Ellipse
        wrec(0x061C, 100, 100, 900, 1400, 600, 1000),  # RoundRect
        wrec(0x012D, 3), wrec(0x012D, 1),
        wrec(0x0817, 100, 1200, 100, 1300, 400, 1400, 100, 1100),  # Arc
        wrec(0x081A, 800, 200, 800, 400, 950, 450, 650, 150),      # Pie
        wrec(0x0830, 900, 600, 700, 800, 950, 900, 650, 500),      # Chord
        wrec(0x0106, 2),                       # winding fill
        wrec(0x0324, 3, 600, 700, 900, 700, 750, 900),             # Polygon
        wrec(0x0325, 4, 50, 50, 300, 80, 500, 60, 700, 90),        # Polyline
        wrec(0x0538, 2, 3, 4, 10, 10, 60, 10, 30, 60, 100, 100, 160, 100, 160, 160, 100, 160),
        wrec(0x0214, 900, 10), wrec(0x0213, 10, 1400),             # MoveTo, LineTo
        wrec(0x001E),                          # SaveDC
        wrec(0x0416, 800, 1400, 100, 1000),    # IntersectClipRect
        wrec(0x0415, 400, 1200, 300, 1100),    # ExcludeClipRect
        wrec(0x012D, 4),
        wrec(0x061D, 0x0021, 0x00F0, 200, 200, 600, 1100),         # PatBlt PATCOPY
        wrec(0x0127, 0xFFFF),                  # RestoreDC -1
        wrec(0x061D, 0x0042, 0x0000, 50, 50, 0, 0),                # BLACKNESS
        wrec(0x061D, 0x0062, 0x00FF, 50, 50, 50, 50),              # WHITENESS
        wrec(0x020F, 10, -10),                 # OffsetWindowOrg
        wrec(0x01F0, 3), wrec(0x01F0, 4),      # DeleteObject
        wrec(0x00F7, 0x300, 0), wrec(0x06FF, 0), wrec(0x01F9, 0),  # palette, region, pattern
    ]
    return wmf(r, 8, (0, 0, 1440, 960))


def wmf_bitmaps():
    r = [wrec(0x020B, 0, 0), wrec(0x020C, 100, 100)]
    x = 0
    for i, d in enumerate(DIBS):
        w, h = 12, 12
        r.append(wdib_record(0x0940, [0x0020, 0x00CC, 0, 0, h, w, 5, x], d))                 # DibBitBlt
        r.append(wdib_record(0x0B41, [0x0020, 0x00CC, 2, 2, 0, 0, h, -w, 25, x + w], d))     # DibStretchBlt mirrored
        r.append(wdib_record(0x0F43, [0x0020, 0x00CC, 0, 2, 2, 0, 0, -h, w, 60, x], d))      # StretchDib
        x += 15
    r.append(wdib_record(0x0142, [5, 0], DIBS[3]))   # DibCreatePatternBrush
    r.append(wrec(0x012D, 0))
    r.append(wrec(0x041B, 98, 98, 80, 80))
    return wmf(r, 2, (0, 0, 100, 100), inch=96)


def wmf_text():
    # A plain metafile (no placeable header) whose extent comes from its window records.
    r = [
        wrec(0x020B, -20, -10),
        wrec(0x020C, 120, 200),
        wrec(0x0201, *colour(255, 255, 0)),    # SetBkColor
        wrec(0x0209, *colour(0, 0, 128)),      # SetTextColor
        wrec(0x0102, 2),                       # opaque background
        wfont(-16, 700, 1, "DejaVu Sans"),
        wfont(20, 400, 0, "Serif", escapement=900),
        wrec(0x012D, 0),
        wrec(0x012E, 24),                      # baseline
        wtext(0, 10, "Hello"),
        wrec(0x012E, 6 | 8),                   # centre, bottom
        wexttext(100, 40, "Caf\u00e9 \u20ac", 0x0002, (20, 20, 180, 60)),
        wrec(0x012D, 1),
        wrec(0x0102, 1),                       # transparent
        wrec(0x012E, 1),                       # update current position
        wrec(0x0214, 70, 0),
        wexttext(0, 0, "one", 0x0004, (0, 60, 60, 90)),
        wexttext(0, 0, "two", 0),
        wrec(0x01F0, 0),
    ]
    return wmf(r, 3)


# ---- Enhanced metafiles: 32-bit records with byte offsets.
def erec(kind, payload):
    payload += b"\0" * (-len(payload) % 4)
    return struct.pack("<II", kind, 8 + len(payload)) + payload


def i32(*values):
    return struct.pack("<" + "i" * len(values), *values)


def u32(*values):
    return struct.pack("<" + "I" * len(values), *values)


def f32(*values):
    return struct.pack("<" + "f" * len(values), *values)


def rgb(r, g, b):
    return r | (g << 8) | (b << 16)


BOUNDS = i32(0, 0, 100, 100)


def emf(records, handles, frame=(0, 0, 2646, 2646), device=(1024, 768), mm=(270, 203)):
    body = b"".join(records) + erec(14, u32(0, 16, 20))
    header_size = 108
    total = header_size + len(body)
    count = 2 + sum(1 for _ in records)
    header = struct.pack("<II", 1, header_size) + i32(0, 0, 99, 99) + i32(*frame)
    header += u32(0x464D4520, 0x10000, total, count) + struct.pack("<HH", handles, 0)
    header += u32(0, 0, 0) + i32(*device) + i32(*mm) + u32(0, 0, 0) + i32(mm[0] * 1000, mm[1] * 1000)
    assert len(header) == header_size
    return header + body


def epoints16(kind, points):
    return erec(kind, BOUNDS + u32(len(points)) + b"".join(struct.pack("<hh", *p) for p in points))


def epoints32(kind, points):
    return erec(kind, BOUNDS + u32(len(points)) + b"".join(i32(*p) for p in points))


def epolypoly(kind, polys, small):
    fmt = "<hh" if small else "<ii"
    total = sum(len(p) for p in polys)
    return erec(kind, BOUNDS + u32(len(polys), total) + u32(*[len(p) for p in polys]) +
                b"".join(struct.pack(fmt, *pt) for p in polys for pt in p))


def emf_shapes():
    r = [
        erec(17, u32(8)),                                  # SetMapMode anisotropic
        erec(9, i32(200, 200)), erec(10, i32(0, 0)),       # window ext, org
        erec(11, i32(100, 100)), erec(12, i32(0, 0)),      # viewport ext, org
        erec(38, u32(1, 0x2201) + i32(3, 0) + u32(rgb(200, 0, 0))),           # CreatePen
        erec(95, u32(2, 0, 0, 0, 0, 0x00010000 | 0x100) + u32(4, 0, rgb(0, 0, 255), 0, 0)),  # ExtCreatePen
        erec(39, u32(3, 0, rgb(0, 160, 0), 0)),            # solid brush
        erec(39, u32(4, 2, rgb(90, 0, 90), 5)),            # hatched brush
        erec(37, u32(1)), erec(37, u32(3)),
        erec(43, i32(10, 10, 60, 40)),                     # Rectangle
        erec(42, i32(70, 10, 190, 60)),                    # Ellipse
        erec(44, i32(10, 50, 80, 90, 20, 20)),             # RoundRect
        erec(37, u32(2)), erec(37, u32(4)),
        erec(45, i32(100, 70, 190, 150, 190, 110, 100, 110)),   # Arc
        erec(47, i32(10, 100, 90, 190, 90, 100, 10, 190)),      # Pie
        erec(46, i32(100, 150, 190, 199, 100, 150, 190, 199)),  # Chord
        erec(19, u32(2)),                                       # winding
        epoints16(86, [(20, 120), (60, 180), (10, 170)]),       # Polygon16
        epoints16(87, [(0, 0), (50, 20), (100, 0), (150, 20)]),  # Polyline16
        epoints16(85, [(0, 100), (30, 60), (60, 140), (90, 100)]),  # PolyBezier16
        epoints32(3, [(120, 20), (150, 60), (110, 50)]),        # Polygon
        epoints32(4, [(0, 199), (199, 0)]),                     # Polyline
        epolypoly(91, [[(5, 5), (25, 5), (15, 25)], [(30, 5), (50, 5), (40, 25)]], True),
        epolypoly(90, [[(5, 195), (50, 150)], [(60, 195), (100, 150), (140, 195)]], True),
        epolypoly(8, [[(150, 150), (190, 150), (170, 190)]], False),
        epolypoly(7, [[(150, 10), (190, 50)]], False),
        erec(27, i32(0, 0)), erec(54, i32(199, 199)),           # MoveToEx, LineTo
        epoints16(89, [(10, 190), (20, 180)]),                  # PolylineTo16
        epoints16(88, [(30, 190), (40, 170), (50, 190)]),       # PolyBezierTo16
        erec(33, b""),                                          # SaveDC
        erec(35, f32(1, 0.2, -0.2, 1, 5, 5)),                   # SetWorldTransform
        erec(36, f32(0.9, 0, 0, 0.9, 0, 0) + u32(2)),           # ModifyWorldTransform left
        erec(36, f32(1, 0, 0, 1, 3, 3) + u32(3)),               # right
        erec(30, i32(20, 20, 180, 180)),                        # IntersectClipRect
        erec(29, i32(80, 80, 120, 120)),                        # ExcludeClipRect
        erec(59, b""),                                          # BeginPath
        erec(27, i32(40, 40)), erec(54, i32(160, 40)), erec(54, i32(100, 160)),
        erec(61, b""), erec(60, b""),                           # CloseFigure, EndPath
        erec(63, BOUNDS),                                       # StrokeAndFillPath
        erec(59, b""), erec(43, i32(50, 50, 150, 150)), erec(60, b""), erec(62, BOUNDS),   # FillPath
        erec(59, b""), erec(42, i32(50, 50, 150, 150)), erec(60, b""), erec(64, BOUNDS),   # StrokePath
        erec(59, b""), erec(42, i32(0, 0, 200, 200)), erec(60, b""), erec(67, u32(1)),     # SelectClipPath
        erec(59, b""), erec(68, b""),                           # AbortPath
        erec(75, u32(0, 5)),                                    # ExtSelectClipRgn: none
        erec(36, f32(1, 0, 0, 1, 0, 0) + u32(1)),               # back to identity
        erec(34, i32(-1)),                                      # RestoreDC
        erec(17, u32(2)), erec(43, i32(0, 0, 100, -100)),      # LoMetric
        erec(17, u32(3)), erec(17, u32(4)), erec(17, u32(5)), erec(17, u32(6)),
        erec(17, u32(7)), erec(42, i32(0, 0, 50, 50)),          # Isotropic
        erec(37, u32(0x80000000 | 4)), erec(37, u32(0x80000000 | 8)), erec(37, u32(0x80000000 | 13)),
        erec(40, u32(1)), erec(40, u32(2)), erec(40, u32(3)), erec(40, u32(4)),
        erec(70, u32(4) + b"EMF+"),                             # comment
    ]
    return emf(r, 6)


def emf_bitmaps():
    r = [erec(17, u32(1))]
    x = 0
    for d in DIBS:
        info, bits = d
        # BitBlt: bounds, x, y, cx, cy, rop, xsrc, ysrc, xform, bk colour, usage, bmi/bits
        head = BOUNDS + i32(x, 5, 12, 12) + u32(0x00CC0020) + i32(0, 0) + f32(1, 0, 0, 1, 0, 0) + u32(0, 0)
        fixed = 8 + len(head) + 16
        r.append(erec(76, head + u32(fixed, len(info), fixed + len(info), len(bits)) + info + bits))
        # StretchBlt mirrored, with source size
        fixed = 8 + len(head) + 16 + 8
        head2 = BOUNDS + i32(x + 12, 25, -12, 12) + u32(0x00CC0020) + i32(1, 1) + f32(1, 0, 0, 1, 0, 0) + u32(0, 0)
        r.append(erec(77, head2 + u32(fixed, len(info), fixed + len(info), len(bits)) + i32(2, 2) + info + bits))
        # StretchDIBits: bounds, x, y, xsrc, ysrc, cxsrc, cysrc, bmi/bits, usage, rop, cx, cy
        fixed = 80
        head3 = BOUNDS + i32(x, 50, 0, 0, 3, 2)
        r.append(erec(81, head3 + u32(fixed, len(info), fixed + len(info), len(bits)) + u32(0, 0x00CC0020) +
                      i32(12, 20) + info + bits))
        x += 15
    info, bits = DIBS[3]
    r.append(erec(94, u32(1, 0, 32, len(info), 32 + len(info), len(bits)) + info + bits))  # pattern brush
    r.append(erec(37, u32(1)))
    r.append(erec(43, i32(70, 70, 99, 99)))
    r.append(erec(76, BOUNDS + i32(0, 80, 20, 20) + u32(0x00F00021) + i32(0, 0) + f32(1, 0, 0, 1, 0, 0) +
                  u32(0, 0, 0, 0, 0, 0)))                   # BitBlt without bitmap: PatBlt
    return emf(r, 2)


def efont(handle, height, weight, italic, face, escapement=0):
    logfont = i32(height, 0, escapement, 0, weight) + bytes([italic, 1, 1, 0, 0, 0, 0, 0])
    logfont += face.encode("utf-16-le").ljust(64, b"\0")
    return erec(82, u32(handle) + logfont)


def etext(kind, x, y, text, options, box=(0, 0, 0, 0)):
    raw = text.encode("utf-16-le") if kind == 84 else text.encode("cp1252")
    fixed = 76
    dx = u32(*([8] * len(text)))
    payload = BOUNDS + u32(1) + f32(1, 1) + i32(x, y) + u32(len(text), fixed, options) + i32(*box)
    payload += u32(fixed + len(raw) + (-len(raw) % 4)) + raw + b"\0" * (-len(raw) % 4) + dx
    return erec(kind, payload)


def emf_text():
    r = [
        erec(25, u32(rgb(255, 255, 0))), erec(24, u32(rgb(0, 0, 128))), erec(18, u32(2)),
        efont(1, -14, 700, 1, "DejaVu Sans"),
        efont(2, 18, 400, 0, "Serif", escapement=450),
        erec(37, u32(1)),
        erec(22, u32(24)), etext(84, 5, 20, "Wide text \u00e9\u20ac", 0),
        erec(22, u32(6 | 8)), etext(83, 100, 50, "Caf\u00e9", 0x0002, (40, 30, 160, 55)),
        erec(37, u32(2)), erec(18, u32(1)),
        erec(22, u32(1)), erec(27, i32(10, 70)),
        etext(84, 0, 0, "cp one", 0x0004, (0, 60, 80, 90)), etext(83, 0, 0, "two", 0),
        erec(40, u32(1)), erec(40, u32(2)),
    ]
    return emf(r, 3)


def write(folder, name, data):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


write("wmf", "shapes.wmf", wmf_shapes())
write("wmf", "bitmaps.wmf", wmf_bitmaps())
write("wmf", "text.wmf", wmf_text())
write("emf", "shapes.emf", emf_shapes())
write("emf", "bitmaps.emf", emf_bitmaps())
write("emf", "text.emf", emf_text())
