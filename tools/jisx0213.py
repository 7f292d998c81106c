"""JIS X 0213 plane-row-cell to Unicode, from glibc's EUC-JISX0213 converter (ICU has none)."""
import subprocess

_CACHE = {}


def _convert_plane(plane):
    # One iconv run per plane: every cell of rows 1-94, each followed by a newline, so that an
    # undefined cell (dropped by -c) still leaves its line.
    data = bytearray()
    for row in range(1, 95):
        for cell in range(1, 95):
            if plane == 2:
                data += b"\x8f"
            data += bytes([0xA0 + row, 0xA0 + cell]) + b"\n"
    out = subprocess.run(["iconv", "-c", "-f", "EUC-JISX0213", "-t", "UTF-8"], input=bytes(data),
                         capture_output=True).stdout.decode("utf-8")
    lines = out.split("\n")
    table = {}
    i = 0
    for row in range(1, 95):
        for cell in range(1, 95):
            if lines[i]:
                table[(row, cell)] = lines[i]
            i += 1
    return table


def lookup(plane, row, cell):
    """The character(s) of plane-row-cell, or None when undefined."""
    if plane not in _CACHE:
        _CACHE[plane] = _convert_plane(plane)
    return _CACHE[plane].get((row, cell))


def c_literal(s):
    """A C++ u"" literal; marks, controls, format and private-use characters escaped."""
    import unicodedata
    out = []
    for ch in s:
        cp = ord(ch)
        cat = unicodedata.category(ch)
        if ch in '"\\':
            out.append("\\" + ch)
        elif cp < 0x20 or cp == 0x7F or cat[0] in "MCZ" or 0xFE00 <= cp <= 0xFE0F or cp >= 0xE0000:
            out.append("\\u%04X" % cp if cp <= 0xFFFF else "\\U%08X" % cp)
        else:
            out.append(ch)
    return 'u"' + "".join(out) + '"'
