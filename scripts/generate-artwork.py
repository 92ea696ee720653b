#!/usr/bin/env python3
"""Builds the terminal's XPM images from their SVG sources and checks them.

The images under data/ are committed, so a build needs no image tools. This
script renders every image again from data/artwork/svg (rsvg-convert, fonts
from fonts-dejavu-core), reduces it to a small palette with one-bit
transparency, writes it as XPM, and then checks the result against the table
data/artwork/sizes.tsv: every tabled image must exist with exactly the tabled
size, and no image may exist that the table does not name.

    generate-artwork.py               regenerate data/ in place, then check it
    generate-artwork.py --check       check the committed images only
    generate-artwork.py --out DIR     regenerate into DIR (same layout as
                                      data/), then check DIR
    generate-artwork.py --reproduce   regenerate into a temporary directory
                                      and compare with the committed images

Exit status: 0 when every check passed, 1 on a failed check, 2 on a usage or
tool error, 77 when --reproduce lacks the renderer or the fonts (the test
suite reports that as skipped).
"""

import argparse
import os
import shutil
import string
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "data")
ARTWORK = os.path.join(DATA, "artwork")
SVG = os.path.join(ARTWORK, "svg")
TABLE = os.path.join(ARTWORK, "sizes.tsv")

# Where the terminal looks for images, and where the repository keeps them.
INSTALL_PREFIXES = (
    ("/usr/share/dorovozez/", ""),
    ("/usr/share/zozevi/", "zozevi/"),
)
IMAGE_DIRS = ("", "pixmaps", "zozevi/pixmaps")

# Pixels at least half covered become opaque. Their anti-aliased edge is
# blended onto black, which is what GDK puts behind transparent pixels when
# a pixmap is drawn without its mask, and the colour of the terminal's
# window background.
MATTE = (0, 0, 0)
MAX_COLOURS = 64

# Selected and normal looks of one list entry must differ at a glance, also
# in sunlight: this much of the picture changes and the mean brightness moves
# at least this far (0..1).
PAIR_MIN_CHANGED = 0.30
PAIR_MIN_BRIGHTNESS_STEP = 0.20


class CheckFailed(Exception):
    pass


# ---------------------------------------------------------------- the table


def data_path(terminal_path):
    for prefix, local in INSTALL_PREFIXES:
        if terminal_path.startswith(prefix):
            return local + terminal_path[len(prefix):]
    raise CheckFailed("%s lies outside the image directories" % terminal_path)


def read_table(path=TABLE):
    """[(terminal path, data-relative path, width, height)] in table order."""
    rows = []
    seen = set()
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            if len(fields) < 3:
                raise CheckFailed("%s:%d: expected path, width, height" % (path, number))
            name, width, height = fields[0], fields[1], fields[2]
            if not (width.isdigit() and height.isdigit()) or int(width) == 0 or int(height) == 0:
                raise CheckFailed("%s:%d: bad size %s x %s" % (path, number, width, height))
            if name in seen:
                raise CheckFailed("%s:%d: %s is listed twice" % (path, number, name))
            seen.add(name)
            rows.append((name, data_path(name), int(width), int(height)))
    return rows


# ------------------------------------------------------------------ recipes
#
# How each image is made: an SVG source (rendered at its own size unless a
# size is given), optional template values (SVG sources may hold $name
# placeholders), and optionally a crop out of a larger drawing, for pieces
# that must join seamlessly.


def recipe(output, source, size=None, values=None, crop=None):
    return {"output": output, "source": source, "size": size, "values": values or {}, "crop": crop}


def recipes():
    out = []
    pm = "pixmaps/"
    zz = "zozevi/pixmaps/"

    out.append(recipe("notebook_providepixmap.xpm", "panel.svg"))

    # Main window: tab icons, configuration button, frame strip and exit tab.
    for name in ("soundscreen", "world", "manual", "joystick", "settings2", "settings", "info",
                 "wifi", "systeminfo"):
        out.append(recipe(pm + "config_icon_%s.xpm" % name, "tab_%s.svg" % name))
    out.append(recipe(pm + "config_btn.xpm", "config_btn.svg"))
    out.append(recipe(pm + "tl.xpm", "frame_corner.svg", values={"flip": "1"}))
    out.append(recipe(pm + "bl.xpm", "frame_corner.svg", values={"flip": "-1"}))
    out.append(recipe(pm + "tl_v.xpm", "frame_straight.svg"))
    out.append(recipe(pm + "bl_v.xpm", "frame_straight.svg"))
    # The exit tab and the frame piece beside it are one drawing in window
    # columns 0..102, rows 272..463; each file is its part of it.
    out.append(recipe(pm + "exit_left.xpm", "exit_tab.svg", crop=(0, 48, 91, 96)))
    out.append(recipe(pm + "middle.xpm", "exit_tab.svg", crop=(91, 0, 12, 192)))

    # Screen and sound page.
    out.append(recipe(pm + "slider_plus.xpm", "glyph_plus.svg", size=(36, 36)))
    out.append(recipe(pm + "slider_min.xpm", "glyph_minus.svg", size=(36, 36)))
    out.append(recipe(pm + "slider_slider.xpm", "slider_track.svg"))
    for glyph in ("sun", "moon"):
        for state, suffix in (("normal", ""), ("active", "_active"), ("auto", "_active_auto")):
            out.append(recipe(pm + "screen1_%s%s.xpm" % (glyph, suffix), "screen_%s.svg" % glyph,
                              values=state_values(state)))
    for glyph in ("mic", "speaker"):
        out.append(recipe(pm + "screen1_%s.xpm" % glyph, "screen_%s.svg" % glyph,
                          values=state_values("normal")))

    # Drop-down list entries, normal and selected.
    entries = [
        ("list_metric", "Metric", 22), ("list_imperial", "Imperial", 22), ("list_us", "US", 22),
        ("list_comma", "12,5", 26), ("list_point", "12.5", 26),
        ("list_24", "24h", 26), ("list_12", "12h", 26),
        ("list_DDMMYYYY", "DD.MM.YYYY", 19), ("list_DDYYYYMM", "DD.YYYY.MM", 19),
        ("list_MMYYYYDD", "MM.YYYY.DD", 19), ("list_MMDDYYYY", "MM.DD.YYYY", 19),
        ("list_YYYYMMDD", "YYYY.MM.DD", 19), ("list_YYYYDDMM", "YYYY.DD.MM", 19),
    ]
    for name, text, font in entries:
        for selected in (False, True):
            out.append(recipe(pm + name + ("_selected" if selected else "") + ".xpm",
                              "list_entry.svg", values=list_values(text, font, selected)))
    for name, text in (("metric", "Metric"), ("imperial", "Imperial"), ("us", "US")):
        for selected in (False, True):
            out.append(recipe(pm + "units_%s_%s.xpm" % (name, "selected" if selected else "not_selected"),
                              "units_entry.svg", values=list_values(text, 21, selected)))

    # Units page captions.
    for name in ("profile", "dist", "area", "vol", "mass", "temp", "press", "force", "sys", "time",
                 "date", "commapoint"):
        out.append(recipe(pm + "units_%s.xpm" % name, "units_%s.svg" % name))

    # Language widget, VT settings page, info page, copyright viewer.
    out.append(recipe(pm + "lang.xpm", "lang.svg"))
    out.append(recipe(pm + "arrow_up.xpm", "glyph_arrow.svg", size=(36, 36), values={"turn": "0"}))
    out.append(recipe(pm + "arrow_down.xpm", "glyph_arrow.svg", size=(36, 36), values={"turn": "180"}))
    out.append(recipe(pm + "ok.xpm", "glyph_ok.svg", size=(36, 36)))
    out.append(recipe(pm + "trashcan.xpm", "glyph_trashcan.svg", size=(72, 72)))
    out.append(recipe(pm + "copyright.xpm", "glyph_copyright.svg", size=(36, 36)))
    out.append(recipe(pm + "logo_aef.xpm", "logo_aef.svg"))
    out.append(recipe(pm + "logo_ardmoor.xpm", "logo_product.svg", values={"pro": "hidden"}))
    out.append(recipe(pm + "logo_ardmoor_pro.xpm", "logo_product.svg", values={"pro": "visible"}))
    out.append(recipe(pm + "ardmoor_wireless.xpm", "logo_wireless.svg"))

    # WiFi pages.
    out.append(recipe(zz + "ok_36x36.xpm", "glyph_ok.svg", size=(36, 36)))
    out.append(recipe(zz + "ok_54x54.xpm", "glyph_ok.svg", size=(54, 54)))
    out.append(recipe(zz + "no.xpm", "glyph_cancel.svg", size=(36, 36)))
    out.append(recipe(zz + "cancel_54x54.xpm", "glyph_cancel.svg", size=(54, 54)))
    out.append(recipe(zz + "+_36x36.xpm", "glyph_plus.svg", size=(36, 36)))
    out.append(recipe(zz + "trashcan_36x36.xpm", "glyph_trashcan.svg", size=(36, 36)))
    out.append(recipe(zz + "trashcan_54x54.xpm", "glyph_trashcan.svg", size=(54, 54)))
    out.append(recipe(zz + "diagnostics_36x36.xpm", "wifi_diagnostics.svg"))
    out.append(recipe(zz + "password_36x36.xpm", "wifi_password.svg"))
    out.append(recipe(zz + "name.xpm", "wifi_name.svg"))
    out.append(recipe(zz + "lock_36x36.xpm", "wifi_lock.svg"))
    for level in range(5):
        values = {"bar%d" % bar: ("#f5f7fa" if bar <= level else "#3a424b") for bar in range(1, 5)}
        values["cross"] = "visible" if level == 0 else "hidden"
        out.append(recipe(zz + "signal_strength_%d_36x36.xpm" % level, "wifi_signal.svg", values=values))
    out.append(recipe(zz + "no_WiFi_stick_36x36.xpm", "wifi_no_stick.svg"))
    out.append(recipe(zz + "no_WiFi_network_36x36.xpm", "wifi_no_network.svg"))
    return out


def state_values(state):
    """Looks of a screen page icon: normal (white outline), active (amber,
    framed) or active in automatic mode (active plus an AUTO badge)."""
    active = state != "normal"
    return {
        "glyph": "#ffb000" if active else "#f5f7fa",
        "frame": "visible" if active else "hidden",
        "badge": "visible" if state == "auto" else "hidden",
    }


def list_values(text, font_size, selected):
    return {
        "text": text,
        "size": str(font_size),
        "fill": "#ffb000" if selected else "#242a31",
        "edge": "#ffe08a" if selected else "#56606b",
        "ink": "#14110a" if selected else "#f5f7fa",
        "dot": "visible" if selected else "hidden",
    }


# --------------------------------------------------------------- rendering


def render(item, workdir):
    """Renders one recipe to (width, height, rows of RGBA tuples)."""
    source = os.path.join(SVG, item["source"])
    with open(source, encoding="utf-8") as f:
        text = f.read()
    try:
        text = string.Template(text).substitute(item["values"])
    except (KeyError, ValueError) as error:
        raise CheckFailed("%s: template value %s missing for %s" % (item["source"], error, item["output"]))
    expanded = os.path.join(workdir, "in.svg")
    with open(expanded, "w", encoding="utf-8") as f:
        f.write(text)
    png = os.path.join(workdir, "out.png")
    command = ["rsvg-convert", "--format", "png", "--output", png]
    if item["size"]:
        command += ["--width", str(item["size"][0]), "--height", str(item["size"][1])]
    command.append(expanded)
    subprocess.run(command, check=True)
    width, height, pixels = read_png(png)
    if item["crop"]:
        x, y, w, h = item["crop"]
        if x + w > width or y + h > height:
            raise CheckFailed("%s: crop %r outside the %dx%d drawing" % (item["output"], item["crop"], width, height))
        pixels = [row[x:x + w] for row in pixels[y:y + h]]
        width, height = w, h
    return width, height, pixels


def read_png(path):
    """Decodes the 8-bit RGB or RGBA PNG files that rsvg-convert writes."""
    with open(path, "rb") as f:
        blob = f.read()
    if blob[:8] != b"\x89PNG\r\n\x1a\n":
        raise CheckFailed("%s is no PNG file" % path)
    at, idat, header = 8, [], None
    while at < len(blob):
        length, kind = struct.unpack(">I4s", blob[at:at + 8])
        body = blob[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise CheckFailed("%s: only 8-bit RGB or RGBA without interlace is expected" % path)
    raw = zlib.decompress(b"".join(idat))
    bpp = 4 if colour == 6 else 3
    stride = width * bpp
    previous = bytearray(stride)
    rows = []
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(bpp, stride):
                line[i] = (line[i] + line[i - bpp]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + previous[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b = previous[i]
                c = previous[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        elif kind != 0:
            raise CheckFailed("%s: unknown PNG filter %d" % (path, kind))
        if bpp == 4:
            rows.append([tuple(line[i:i + 4]) for i in range(0, stride, 4)])
        else:
            rows.append([tuple(line[i:i + 3]) + (255,) for i in range(0, stride, 3)])
        previous = line
    return width, height, rows


def flatten(pixels):
    """One-bit transparency: None for a transparent pixel, else an RGB
    tuple with its edge coverage blended onto the matte."""
    out = []
    for row in pixels:
        flat = []
        for r, g, b, a in row:
            if a < 128:
                flat.append(None)
            elif a == 255:
                flat.append((r, g, b))
            else:
                flat.append(tuple((c * a + m * (255 - a) + 127) // 255 for c, m in zip((r, g, b), MATTE)))
        out.append(flat)
    return out


def quantize(pixels, limit=MAX_COLOURS):
    """Median cut over the colours actually used. A box that is mostly one
    colour keeps that colour exactly, so the flat colours of the design
    survive unchanged and only edge shades are merged."""
    counts = {}
    for row in pixels:
        for p in row:
            if p is not None:
                counts[p] = counts.get(p, 0) + 1
    if len(counts) <= limit:
        return pixels
    boxes = [sorted(counts.items())]

    def spread(box):
        ranges = [max(c[0][k] for c in box) - min(c[0][k] for c in box) for k in range(3)]
        axis = max(range(3), key=lambda k: (ranges[k], -k))
        return ranges[axis], axis

    while len(boxes) < limit:
        candidates = [(spread(box)[0] * sum(n for _, n in box), -i) for i, box in enumerate(boxes) if len(box) > 1]
        if not candidates:
            break
        index = -max(candidates)[1]
        box = boxes.pop(index)
        axis = spread(box)[1]
        box.sort(key=lambda item: (item[0][axis], item[0]))
        total, running, cut = sum(n for _, n in box), 0, len(box) - 1
        for i, (_, n) in enumerate(box):
            running += n
            if running * 2 >= total:
                cut = min(i + 1, len(box) - 1)
                break
        boxes[index:index] = [box[:cut], box[cut:]]

    palette = []
    for box in boxes:
        total = sum(n for _, n in box)
        main, main_count = max(box, key=lambda item: (item[1], item[0]))
        if main_count * 3 >= total:
            palette.append(main)
        else:
            palette.append(tuple((sum(c[k] * n for c, n in box) + total // 2) // total for k in range(3)))

    nearest = {}
    for colour in counts:
        nearest[colour] = min(palette, key=lambda p: (sum((a - b) ** 2 for a, b in zip(p, colour)), p))
    return [[None if p is None else nearest[p] for p in row] for row in pixels]


KEYS = ".#+@$%&*=-;:>,<'`1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ!~^/()_[]{}|?"


def write_xpm(path, pixels):
    height, width = len(pixels), len(pixels[0])
    counts = {}
    for row in pixels:
        for p in row:
            if p is not None:
                counts[p] = counts.get(p, 0) + 1
    colours = sorted(counts, key=lambda c: (-counts[c], c))
    if len(colours) > len(KEYS):
        raise CheckFailed("%s: %d colours are too many" % (path, len(colours)))
    key = {c: KEYS[i] for i, c in enumerate(colours)}
    has_transparency = any(p is None for row in pixels for p in row)
    name = os.path.splitext(os.path.basename(path))[0].replace("+", "plus")
    name = "".join(ch if ch.isalnum() else "_" for ch in name)
    if name[0].isdigit():
        name = "_" + name
    lines = ["/* XPM */", "static char *%s[] = {" % name,
             '"%d %d %d 1",' % (width, height, len(colours) + has_transparency)]
    if has_transparency:
        lines.append('"  c None",')
    for c in colours:
        lines.append('"%s c #%02X%02X%02X",' % (key[c], c[0], c[1], c[2]))
    for y, row in enumerate(pixels):
        body = "".join(" " if p is None else key[p] for p in row)
        lines.append('"%s"%s' % (body, "," if y + 1 < height else ""))
    lines.append("};")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def fonts_missing():
    """The SVG sources set their text in DejaVu Sans; without it the renderer
    would silently substitute another font."""
    if shutil.which("fc-match") is None:
        return True
    found = subprocess.run(["fc-match", "DejaVu Sans:bold"], capture_output=True, text=True).stdout
    return "DejaVuSans-Bold" not in found


def generate(target):
    if shutil.which("rsvg-convert") is None:
        print("generate-artwork: rsvg-convert is needed to render (package librsvg2-bin)", file=sys.stderr)
        return 2
    if fonts_missing():
        print("generate-artwork: the DejaVu Sans fonts are needed (package fonts-dejavu-core)", file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="artwork-") as workdir:
        fresh = os.path.join(workdir, "out")
        outputs = set()
        for item in recipes():
            if item["output"] in outputs:
                raise CheckFailed("%s is made twice" % item["output"])
            outputs.add(item["output"])
            _, _, pixels = render(item, workdir)
            write_xpm(os.path.join(fresh, item["output"]), quantize(flatten(pixels)))
        # Only now that everything rendered: replace the old images, so that
        # images dropped from the recipes do not linger.
        for directory in IMAGE_DIRS:
            folder = os.path.join(target, directory)
            if os.path.isdir(folder):
                for entry in os.listdir(folder):
                    if entry.endswith(".xpm"):
                        os.remove(os.path.join(folder, entry))
        for output in sorted(outputs):
            destination = os.path.join(target, output)
            os.makedirs(os.path.dirname(destination), exist_ok=True)
            shutil.copyfile(os.path.join(fresh, output), destination)
    return 0


# ----------------------------------------------------------------- checking


def read_xpm(path):
    """Parses an XPM file strictly; returns (width, height, colour table,
    rows of colour values) where a value is "#RRGGBB" or None."""
    with open(path, encoding="ascii") as f:
        text = f.read()
    if not text.startswith("/* XPM */"):
        raise CheckFailed("%s: missing /* XPM */ header" % path)
    strings, at = [], text.find("{")
    if at < 0:
        raise CheckFailed("%s: no array" % path)
    while True:
        start = text.find('"', at)
        if start < 0:
            break
        end = text.find('"', start + 1)
        if end < 0:
            raise CheckFailed("%s: unterminated string" % path)
        strings.append(text[start + 1:end])
        at = end + 1
    try:
        width, height, ncolours, cpp = (int(v) for v in strings[0].split()[:4])
    except (IndexError, ValueError):
        raise CheckFailed("%s: bad values line" % path)
    if len(strings) != 1 + ncolours + height:
        raise CheckFailed("%s: %d strings, expected %d" % (path, len(strings), 1 + ncolours + height))
    table = {}
    for entry in strings[1:1 + ncolours]:
        key, rest = entry[:cpp], entry[cpp:].split()
        if len(rest) != 2 or rest[0] != "c":
            raise CheckFailed("%s: bad colour entry %r" % (path, entry))
        value = rest[1]
        if value == "None":
            table[key] = None
        elif len(value) == 7 and value[0] == "#" and all(ch in string.hexdigits for ch in value[1:]):
            table[key] = value.upper()
        else:
            raise CheckFailed("%s: colour %r is neither #RRGGBB nor None" % (path, value))
    rows = []
    for y, line in enumerate(strings[1 + ncolours:]):
        if len(line) != width * cpp:
            raise CheckFailed("%s: row %d is %d pixels wide, expected %d" % (path, y, len(line) // cpp, width))
        row = []
        for x in range(0, len(line), cpp):
            key = line[x:x + cpp]
            if key not in table:
                raise CheckFailed("%s: row %d uses undefined colour %r" % (path, y, key))
            row.append(table[key])
        rows.append(row)
    return width, height, table, rows


def brightness(value):
    if value is None:
        return 0.0  # transparent pixels show the black window background
    r, g, b = (int(value[i:i + 2], 16) / 255.0 for i in (1, 3, 5))
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def check_pair(normal, selected, failures):
    w, h = len(normal[0]), len(normal)
    changed = sum(1 for y in range(h) for x in range(w) if normal[y][x] != selected[y][x])
    step = abs(sum(brightness(p) for row in selected for p in row) -
               sum(brightness(p) for row in normal for p in row)) / (w * h)
    if changed < PAIR_MIN_CHANGED * w * h or step < PAIR_MIN_BRIGHTNESS_STEP:
        failures.append("selected look too close to the normal one: %.0f%% changed, brightness step %.2f"
                        % (100.0 * changed / (w * h), step))


def check(base):
    """Checks the images under base (laid out like data/) against the table;
    returns the number of failures."""
    failures = []
    table = read_table()
    expected = {local for _, local, _, _ in table}
    present = set()
    for directory in IMAGE_DIRS:
        folder = os.path.join(base, directory)
        if os.path.isdir(folder):
            present.update(os.path.join(directory, e) if directory else e
                           for e in os.listdir(folder) if e.endswith(".xpm"))
    for name in sorted(present - expected):
        failures.append("%s: not in the table" % name)
    images = {}
    for terminal, local, width, height in table:
        path = os.path.join(base, local)
        if not os.path.exists(path):
            failures.append("%s: missing (installed as %s)" % (local, terminal))
            continue
        try:
            w, h, colours, rows = read_xpm(path)
        except (CheckFailed, UnicodeDecodeError) as error:
            failures.append(str(error))
            continue
        if (w, h) != (width, height):
            failures.append("%s: %dx%d, the table says %dx%d" % (local, w, h, width, height))
        if len(colours) > MAX_COLOURS + 1:
            failures.append("%s: %d colours, at most %d" % (local, len(colours), MAX_COLOURS + 1))
        images[local] = rows
    for local in sorted(images):
        stem = local[:-len(".xpm")]
        if stem.endswith("_not_selected"):
            selected = stem[:-len("_not_selected")] + "_selected.xpm"
        elif stem.endswith("_selected"):
            continue
        else:
            selected = stem + "_selected.xpm"
        if selected not in images:
            continue
        problems = []
        normal_rows, selected_rows = images[local], images[selected]
        if (len(normal_rows), len(normal_rows[0])) != (len(selected_rows), len(selected_rows[0])):
            problems.append("selected and normal looks differ in size")
        else:
            check_pair(normal_rows, selected_rows, problems)
        failures.extend("%s / %s: %s" % (local, selected, p) for p in problems)
    for failure in failures:
        print("FAIL " + failure)
    print("%d images checked against %s, %d failures" % (len(table), os.path.relpath(TABLE, ROOT), len(failures)))
    return len(failures)


def reproduce():
    """Renders everything afresh and compares it byte for byte with the
    committed images, so that data/ cannot drift from its sources."""
    if shutil.which("rsvg-convert") is None:
        print("SKIP rsvg-convert is not installed (package librsvg2-bin)")
        return 77
    if fonts_missing():
        print("SKIP the DejaVu Sans fonts are not installed (package fonts-dejavu-core)")
        return 77
    with tempfile.TemporaryDirectory(prefix="artwork-check-") as fresh:
        status = generate(fresh)
        if status:
            return status
        differing = []
        for _, local, _, _ in read_table():
            with open(os.path.join(fresh, local), "rb") as a:
                made = a.read()
            try:
                with open(os.path.join(DATA, local), "rb") as b:
                    committed = b.read()
            except FileNotFoundError:
                committed = None
            if made != committed:
                differing.append(local)
        for local in differing:
            print("FAIL %s differs from what its source renders to; run scripts/generate-artwork.py" % local)
        print("%d images regenerated, %d differ from the committed ones" % (len(read_table()), len(differing)))
        return 1 if differing else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="only check the committed images")
    parser.add_argument("--data", default=DATA, help="directory laid out like data/ to check (with --check)")
    parser.add_argument("--out", help="regenerate into this directory instead of data/")
    parser.add_argument("--reproduce", action="store_true",
                        help="regenerate into a temporary directory and compare with data/")
    args = parser.parse_args()
    try:
        if args.reproduce:
            return reproduce()
        if args.check:
            base = args.data
        else:
            base = args.out or DATA
            status = generate(base)
            if status:
                return status
        return 1 if check(base) else 0
    except CheckFailed as error:
        print("FAIL " + str(error))
        return 1
    except (OSError, subprocess.CalledProcessError) as error:
        print("generate-artwork: %s" % error, file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main())
