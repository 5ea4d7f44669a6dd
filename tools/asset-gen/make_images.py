#!/usr/bin/env python3
"""Draws the console's three pictures (backdrop, brand mark, mode tile) and
its application icon.

Pure standard library so anyone can re-run it: shapes are signed distance
fields, shaded per pixel and written as RGBA PNGs into src/assets/images.
The application icon is the brand mark at the sizes desktops look for
(packaging/icons/hicolor) and as a Windows .ico (packaging/windows).
"""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")
OUT = os.path.join(ROOT, "src", "assets", "images")
PACKAGING = os.path.join(ROOT, "packaging")
APP_ID = "example.kelvora.console"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
ICO_SIZES = (16, 24, 32, 48, 64, 128, 256)


def png_bytes(w, h, pixels, channels=4):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        raw.extend(pixels[y * w * channels:(y + 1) * w * channels])

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6 if channels == 4 else 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    return png


def write_png(path, w, h, pixels, channels=4):
    with open(path, "wb") as f:
        f.write(png_bytes(w, h, pixels, channels))


def write_ico(path, pngs):
    # PNG-compressed entries, which Windows reads since Vista; a width or
    # height byte of 0 means 256.
    header = struct.pack("<HHH", 0, 1, len(pngs))
    offset = len(header) + 16 * len(pngs)
    entries, data = b"", b""
    for n, png in pngs:
        entries += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(png), offset + len(data))
        data += png
    with open(path, "wb") as f:
        f.write(header + entries + data)


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


def smooth(edge0, edge1, x):
    t = clamp((x - edge0) / (edge1 - edge0))
    return t * t * (3 - 2 * t)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def over(dst, color, alpha):
    return mix(dst, color, clamp(alpha))


def hexagon_sdf(px, py, r):
    # Regular hexagon with a flat top, radius r (centre to corner).
    kx, ky, kz = -0.866025404, 0.5, 0.577350269
    px, py = abs(px), abs(py)
    d = 2 * min(kx * px + ky * py, 0)
    px -= d * kx
    py -= d * ky
    px -= clamp(px, -kz * r * 0.866, kz * r * 0.866)
    py -= r * 0.866
    return math.hypot(px, py) * (1 if py > 0 else -1)


def segment_sdf(px, py, ax, ay, bx, by):
    pax, pay, bax, bay = px - ax, py - ay, bx - ax, by - ay
    h = clamp((pax * bax + pay * bay) / (bax * bax + bay * bay))
    return math.hypot(pax - bax * h, pay - bay * h)


BOLT = [(0.10, -0.62), (-0.22, 0.06), (0.02, 0.06), (-0.10, 0.62), (0.24, -0.10), (0.00, -0.10), (0.10, -0.62)]


def bolt_sdf(x, y):
    # Distance to the outline of a lightning bolt, negative inside.
    d = min(segment_sdf(x, y, *BOLT[i], *BOLT[i + 1]) for i in range(len(BOLT) - 1))
    inside = False
    for i in range(len(BOLT) - 1):
        (x1, y1), (x2, y2) = BOLT[i], BOLT[i + 1]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            inside = not inside
    return -d if inside else d


CYAN = (0x21 / 255, 0xD4 / 255, 0xFF / 255)
CYAN2 = (0x7E / 255, 0xF6 / 255, 0xFF / 255)
VIOLET = (0x7C / 255, 0x4D / 255, 0xFF / 255)
BG = (0x05 / 255, 0x0A / 255, 0x12 / 255)


def to_bytes(rgb, a=1.0):
    return bytes(int(clamp(c) * 255 + 0.5) for c in (*rgb, a))


def backdrop(w=1280, h=800):
    px = bytearray()
    horizon = 0.62 * h
    for y in range(h):
        for x in range(w):
            u, v = x / w, y / h
            c = mix(BG, (0.04, 0.08, 0.15), smooth(0.0, 1.0, 1 - v) * 0.7)
            # Aurora band across the upper half.
            band = math.exp(-((v - 0.30 - 0.06 * math.sin(u * 5.0)) / 0.09) ** 2)
            c = over(c, mix(CYAN, VIOLET, u), band * 0.20)
            # Sun glow low on the horizon.
            d = math.hypot((u - 0.66) * 1.6, v - 0.60)
            c = over(c, CYAN2, math.exp(-(d / 0.16) ** 2) * 0.35)
            # Perspective grid on the ground, fading towards the horizon.
            if y > horizon:
                depth = (y - horizon) / (h - horizon)
                gx = (u - 0.5) / max(depth, 0.02)
                line_x = abs(gx * 6 - round(gx * 6)) / max(depth, 0.02) * depth
                line_y = abs(1 / max(depth, 0.02) * 2 - round(1 / max(depth, 0.02) * 2))
                grid = max(1 - smooth(0.0, 0.05, line_x), 1 - smooth(0.0, 0.08 / (1 + depth), line_y))
                c = over(c, CYAN, grid * 0.18 * smooth(0.0, 0.6, depth))
            px += to_bytes(c)
    return px


def brand_icon(n=256):
    px = bytearray()
    for j in range(n):
        for i in range(n):
            x, y = (i + 0.5) / n * 2 - 1, (j + 0.5) / n * 2 - 1
            aa = 2.0 / n
            hexd = hexagon_sdf(x, y, 0.86)
            fill = 1 - smooth(-aa, aa, hexd)
            c, a = mix((0.03, 0.09, 0.16), (0.06, 0.16, 0.28), clamp(0.5 - y * 0.5)), fill
            rim = 1 - smooth(0.0, aa * 1.5, abs(hexd + 0.04) - 0.025)
            c = over(c, mix(CYAN, CYAN2, clamp(0.5 - y * 0.5)), rim)
            glow = math.exp(-(max(hexd, 0) / 0.06) ** 2) * (1 - fill)
            bd = bolt_sdf(x, y)
            c = over(c, mix(CYAN2, CYAN, clamp(y + 0.5)), 1 - smooth(-aa, aa, bd))
            c = over(c, CYAN, math.exp(-(max(bd, 0) / 0.08) ** 2) * 0.35 * fill)
            px += to_bytes(c, max(a, glow * 0.5))
    return px


def mode_tile(n=320):
    px = bytearray()
    for j in range(n):
        for i in range(n):
            x, y = (i + 0.5) / n * 2 - 1, (j + 0.5) / n * 2 - 1
            aa = 2.0 / n
            q = (max(abs(x) - 0.70, 0), max(abs(y) - 0.70, 0))
            box = math.hypot(*q) - 0.24
            fill = 1 - smooth(-aa, aa, box)
            c = mix((0.05, 0.10, 0.22), (0.12, 0.08, 0.30), clamp((x + y) * 0.35 + 0.5))
            r = math.hypot(x, y)
            c = over(c, CYAN, math.exp(-((r - 0.46) / 0.05) ** 2) * 0.35)
            ring = 1 - smooth(0.0, aa * 1.5, abs(r - 0.46) - 0.045)
            gap = smooth(0.10, 0.20, abs(math.atan2(x, -y)))
            c = over(c, CYAN2, ring * gap)
            stem = 1 - smooth(0.0, aa * 1.5, segment_sdf(x, y, 0, -0.58, 0, -0.20) - 0.045)
            c = over(c, CYAN2, stem)
            rim = 1 - smooth(0.0, aa * 1.5, abs(box + 0.02) - 0.015)
            c = over(c, CYAN, rim * 0.8)
            px += to_bytes(c, fill)
    return px


def downsample(px, w, h, f):
    # Box filter weighted by alpha, so fully transparent pixels lend the
    # edge no colour.
    out = bytearray()
    for j in range(h // f):
        for i in range(w // f):
            r = g = b = a = 0
            for y in range(j * f, j * f + f):
                for x in range(i * f, i * f + f):
                    k = (y * w + x) * 4
                    wt = px[k + 3]
                    r, g, b, a = r + px[k] * wt, g + px[k + 1] * wt, b + px[k + 2] * wt, a + wt
            if a:
                out += bytes((round(r / a), round(g / a), round(b / a), round(a / (f * f))))
            else:
                out += bytes(4)
    return out


def without_alpha(px):
    # The backdrop is soft and lies behind blurred glass: drawn at full size,
    # kept at half (a quarter of the decoding at every start) and without
    # alpha, so it is drawn as opaque.
    return bytearray(c for k, c in enumerate(px) if k % 4 != 3)


def app_icon(n):
    # Below 64 pixels the rim and the bolt's point are thinner than a pixel:
    # draw larger and average down rather than let them break up.
    f = -(-64 // n)
    return downsample(brand_icon(n * f), n * f, n * f, f) if f > 1 else brand_icon(n)


def write_app_icons():
    pngs = {}
    for n in ICON_SIZES:
        pngs[n] = png_bytes(n, n, app_icon(n))
        folder = os.path.join(PACKAGING, "icons", "hicolor", f"{n}x{n}", "apps")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, APP_ID + ".png"), "wb") as f:
            f.write(pngs[n])
    os.makedirs(os.path.join(PACKAGING, "windows"), exist_ok=True)
    write_ico(os.path.join(PACKAGING, "windows", "kelvora-desktop.ico"), [(n, pngs[n]) for n in ICO_SIZES])


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "splash_bg.png"), 640, 400, without_alpha(downsample(backdrop(), 1280, 800, 2)), channels=3)
    # Both drawn at twice the size they are kept at and averaged down: kept no
    # larger than they show on a 2x screen (the rail's mark at 88 pixels, the
    # mode tile at up to 154), as every start reads them whole.
    write_png(os.path.join(OUT, "kelvora_brand_icon.png"), 128, 128, downsample(brand_icon(256), 256, 256, 2))
    write_png(os.path.join(OUT, "ai_auto_on_btn.png"), 160, 160, downsample(mode_tile(320), 320, 320, 2))
    write_app_icons()
