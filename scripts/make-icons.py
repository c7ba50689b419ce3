#!/usr/bin/python3
"""Draws the browser build's app icons in the game's own look: the road running into the sky,
the black first-run ball rolling on it and a diamond ahead. Writes the PNGs phones ask for into
platform/web/site/icons/ (committed; run again after changing the look):
    scripts/make-icons.py
The colours are the first run's (scenes/palette.cpp). The picture fills the square edge to edge
and keeps the ball and the diamond in the middle, so it also serves as a maskable icon (a phone
cuts it to its own shape, keeping the central 80%). Needs Debian's python3-pil."""
from pathlib import Path

from PIL import Image, ImageDraw, ImageFilter

SKY_TOP = (64, 115, 217)        # the sky's gradient top
SKY_HORIZON = (135, 199, 245)   # the sky at the horizon
ROAD = (230, 232, 237)
ROAD_EDGE = (150, 154, 165)
LANE = (120, 124, 135)
BALL = (31, 31, 36)
DIAMOND = (89, 242, 242)
SIZES = [48, 96, 144, 180, 192, 512]
OUT = Path(__file__).resolve().parent.parent / "platform/web/site/icons"


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def draw(size):
    s = size * 4  # drawn large and scaled down: smooth edges
    image = Image.new("RGB", (s, s))
    d = ImageDraw.Draw(image)
    horizon = int(s * 0.42)
    for y in range(horizon):
        d.line([(0, y), (s, y)], fill=mix(SKY_TOP, SKY_HORIZON, y / horizon))
    d.rectangle([0, horizon, s, s], fill=SKY_HORIZON)
    # The road narrows to the horizon, its edges darker, dashed lanes between.
    near_l, near_r, far_l, far_r = -0.15 * s, 1.15 * s, 0.44 * s, 0.56 * s
    d.polygon([(far_l, horizon), (far_r, horizon), (near_r, s), (near_l, s)], fill=ROAD_EDGE)
    inset = 0.05 * s
    d.polygon([(far_l + 4, horizon), (far_r - 4, horizon), (near_r - inset, s),
               (near_l + inset, s)], fill=ROAD)
    for lane in (1 / 3, 2 / 3):
        for k in range(6):
            t0, t1 = (k / 6) ** 1.6, ((k + 0.5) / 6) ** 1.6
            def at(t):
                left = far_l + (near_l - far_l) * t
                right = far_r + (near_r - far_r) * t
                return (left + (right - left) * lane, horizon + (s - horizon) * t)
            d.line([at(t0), at(t1)], fill=LANE, width=max(2, int(s * 0.012 * (0.3 + t1))))
    # A diamond ahead on the road.
    cx, cy, r = 0.5 * s, 0.49 * s, 0.055 * s
    d.polygon([(cx, cy - r * 1.3), (cx + r, cy), (cx, cy + r * 1.3), (cx - r, cy)], fill=DIAMOND)
    # The ball, with its shadow and a highlight.
    bx, by, br = 0.5 * s, 0.73 * s, 0.14 * s
    shadow = Image.new("L", (s, s), 0)
    ImageDraw.Draw(shadow).ellipse([bx - br, by + br * 0.65, bx + br, by + br * 1.1], fill=110)
    shadow = shadow.filter(ImageFilter.GaussianBlur(s * 0.015))
    image.paste((60, 64, 80), mask=shadow)
    d.ellipse([bx - br, by - br, bx + br, by + br], fill=BALL)
    hr = br * 0.28
    d.ellipse([bx - br * 0.45 - hr, by - br * 0.45 - hr, bx - br * 0.45 + hr, by - br * 0.45 + hr],
              fill=(92, 92, 104))
    return image.resize((size, size), Image.LANCZOS)


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for size in SIZES:
        draw(size).save(OUT / f"icon-{size}.png", optimize=True)
    print(f"icons {', '.join(map(str, SIZES))} in {OUT}")


if __name__ == "__main__":
    main()
