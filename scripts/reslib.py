"""Builds 32-bit Windows resource (.res) files from Python data.

Every multi-byte value goes through struct.pack with an explicit '<' so the
output is the same on any host, and nothing time- or host-dependent reaches
the bytes: running a script twice gives identical files.
"""

import struct

RT_BITMAP = 2
RT_ICON = 3
RT_RCDATA = 10
RT_GROUP_ICON = 14
RT_VERSION = 16

# Moveable | pure | discardable.
FLAGS_DISCARDABLE = 0x1030
# Moveable | pure.
FLAGS_FIXED = 0x0030

LANG_EN_US = 0x0409
CP_WINDOWS_1252 = 0x04E4

# The sixteen colours every 4-bpp Windows icon of the era used, in the order
# the system palette has them, so tools that remap to it change nothing.
VGA16 = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


# --- pictures ---------------------------------------------------------------

class Canvas:
    """A grid of palette indices (or RGB tuples), top row first.

    None marks a transparent pixel; only icons honour it, through their AND
    mask. Shapes are decided by sampling each pixel on a 4x4 sub-grid and
    covering it when at least half the samples fall inside, which keeps
    small round shapes symmetrical without needing blended colours.
    """

    def __init__(self, width, height, fill=None):
        self.width = width
        self.height = height
        self.rows = [[fill] * width for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.rows[y][x] = colour

    def coverage(self, inside, x, y):
        hits = 0
        for sy in range(4):
            for sx in range(4):
                if inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4):
                    hits += 1
        return hits / 16

    def fill_shape(self, inside, colour):
        for y in range(self.height):
            for x in range(self.width):
                if self.coverage(inside, x, y) >= 0.5:
                    self.rows[y][x] = colour(x, y) if callable(colour) else colour

    def rect(self, x0, y0, x1, y1, colour):
        """Fills the pixels x0..x1-1, y0..y1-1."""
        for y in range(max(0, y0), min(self.height, y1)):
            for x in range(max(0, x0), min(self.width, x1)):
                self.rows[y][x] = colour

    def disc(self, cx, cy, r, colour):
        self.fill_shape(lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= r * r, colour)

    def ring(self, cx, cy, r_out, r_in, colour):
        def inside(px, py):
            d = (px - cx) ** 2 + (py - cy) ** 2
            return r_in * r_in <= d <= r_out * r_out
        self.fill_shape(inside, colour)

    def stroke(self, x0, y0, x1, y1, half_width, colour):
        """A straight bar with round ends between two points."""
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy

        def inside(px, py):
            t = 0.0 if length2 == 0 else ((px - x0) * dx + (py - y0) * dy) / length2
            t = min(1.0, max(0.0, t))
            qx, qy = x0 + t * dx - px, y0 + t * dy - py
            return qx * qx + qy * qy <= half_width * half_width
        self.fill_shape(inside, colour)

    def glyph(self, pattern, x, y, scale, colour):
        """Stamps a picture given as strings, '#' for ink, at a whole-pixel scale."""
        for gy, line in enumerate(pattern):
            for gx, ch in enumerate(line):
                if ch == "#":
                    self.rect(x + gx * scale, y + gy * scale,
                              x + (gx + 1) * scale, y + (gy + 1) * scale, colour)


def lerp(a, b, t):
    """The colour a fraction t of the way from a to b."""
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def _palette_bytes(palette, entries):
    out = bytearray()
    for r, g, b in palette:
        out += struct.pack("<BBBB", b, g, r, 0)
    out += b"\0\0\0\0" * (entries - len(palette))
    return bytes(out)


def _packed_rows(rows, bpp):
    """The rows bottom-up, each packed at bpp and padded to 4 bytes."""
    out = bytearray()
    for row in reversed(rows):
        line = bytearray()
        if bpp == 24:
            for r, g, b in row:
                line += struct.pack("<BBB", b, g, r)
        elif bpp == 8:
            line += bytes(row)
        else:
            per_byte = 8 // bpp
            for i in range(0, len(row), per_byte):
                byte = 0
                for j in range(per_byte):
                    value = row[i + j] if i + j < len(row) else 0
                    byte |= value << (8 - bpp * (j + 1))
                line.append(byte)
        out += pad4(bytes(line))
    return bytes(out)


def _info_header(width, height, bpp, image_size, colours_used=0):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, 0,
                       image_size, 0, 0, colours_used, 0)


def icon_dib(canvas, palette, bpp):
    """The RT_ICON form of an image: header with doubled height, palette,
    colour rows, then the 1-bpp mask (set where the pixel is transparent).

    Transparent pixels are black in the colour plane, so drawing by
    AND-then-XOR leaves the background untouched.
    """
    if bpp not in (4, 8):
        raise ValueError("icons here are 4 or 8 bits per pixel")
    entries = 1 << bpp
    if len(palette) > entries:
        raise ValueError("palette too large for the bit depth")
    colour_rows = [[0 if p is None else p for p in row] for row in canvas.rows]
    mask_rows = [[1 if p is None else 0 for p in row] for row in canvas.rows]
    xor = _packed_rows(colour_rows, bpp)
    mask = _packed_rows(mask_rows, 1)
    header = _info_header(canvas.width, canvas.height * 2, bpp, len(xor) + len(mask))
    return header + _palette_bytes(palette, entries) + xor + mask


def bitmap_dib(canvas, bpp, palette=None):
    """The RT_BITMAP form: a BITMAPINFO and the rows, no file header."""
    if bpp == 24:
        rows = canvas.rows
        colour_table = b""
    else:
        entries = 1 << bpp
        rows = [[0 if p is None else p for p in row] for row in canvas.rows]
        colour_table = _palette_bytes(palette, entries)
    bits = _packed_rows(rows, bpp)
    return _info_header(canvas.width, canvas.height, bpp, len(bits)) + colour_table + bits


def group_icon(images):
    """The RT_GROUP_ICON directory.

    images: (icon_id, width, height, bpp, dib) for each RT_ICON in the group.
    """
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    for icon_id, width, height, bpp, dib in images:
        colours = (1 << bpp) if bpp < 8 else 0
        out += struct.pack("<BBBBHHIH", width % 256, height % 256, colours, 0,
                           1, bpp, len(dib), icon_id)
    return bytes(out)


# --- version information -----------------------------------------------------

def _utf16z(text):
    return text.encode("utf-16-le") + b"\0\0"


def _version_node(key, value, value_length, is_text, children=()):
    """One node of a version block: length, value length, type, key, value,
    then the children, each starting on a 32-bit boundary.

    The length stops at the end of the last child and does not count any
    padding after it, the way resource compilers write these blocks.
    """
    body = pad4(b"\0" * 6 + _utf16z(key)) + value
    for child in children:
        body = pad4(body) + child
    return struct.pack("<HHH", len(body), value_length, 1 if is_text else 0) + body[6:]


def _split_version(version):
    a, b, c, d = version
    return (a << 16) | b, (c << 16) | d


def version_info(file_version, product_version, strings, language=LANG_EN_US,
                 codepage=CP_WINDOWS_1252, file_type=1, file_os=0x00040004):
    """A VS_VERSIONINFO block.

    file_version, product_version: four-part tuples.
    strings: (key, value) pairs for the one string table, in order.
    file_type: 1 for an application, 2 for a library.
    file_os: VOS_NT_WINDOWS32 unless told otherwise.
    """
    file_ms, file_ls = _split_version(file_version)
    product_ms, product_ls = _split_version(product_version)
    fixed = struct.pack("<13I", 0xFEEF04BD, 0x00010000, file_ms, file_ls,
                        product_ms, product_ls, 0x3F, 0, file_os, file_type, 0, 0, 0)

    entries = []
    for key, value in strings:
        text = _utf16z(value)
        entries.append(_version_node(key, text, len(text) // 2, True))
    table = _version_node("%04X%04X" % (language, codepage), b"", 0, True, entries)
    string_info = _version_node("StringFileInfo", b"", 0, True, [table])

    translation = struct.pack("<HH", language, codepage)
    var = _version_node("Translation", translation, len(translation), False)
    var_info = _version_node("VarFileInfo", b"", 0, True, [var])

    return _version_node("VS_VERSION_INFO", fixed, len(fixed), False,
                         [string_info, var_info])


# --- the .res container -------------------------------------------------------

def _res_id(value):
    if isinstance(value, int):
        if not 0 <= value <= 0xFFFF:
            raise ValueError("ordinal out of range: %r" % value)
        return struct.pack("<HH", 0xFFFF, value)
    return _utf16z(value.upper())


def res_entry(res_type, name, data, flags, language=LANG_EN_US,
              data_version=0, version=0, characteristics=0):
    """One resource: header, data, then padding to the next DWORD.

    res_type and name are ordinals (int) or strings; strings are stored
    upper-cased, as resource compilers store them.
    """
    ids = pad4(_res_id(res_type) + _res_id(name))
    tail = struct.pack("<IHHII", data_version, flags, language, version, characteristics)
    header_size = 8 + len(ids) + len(tail)
    header = struct.pack("<II", len(data), header_size) + ids + tail
    return pad4(header + data)


def empty_entry():
    """The leading entry that marks a file as 32-bit rather than 16-bit."""
    return res_entry(0, 0, b"", 0, language=0)


def res_file(entries):
    """entries: (type, name, data, flags, language) tuples, written in order."""
    out = bytearray(empty_entry())
    for res_type, name, data, flags, language in entries:
        out += res_entry(res_type, name, data, flags, language)
    return bytes(out)


def write_res(path, entries):
    with open(path, "wb") as f:
        f.write(res_file(entries))

