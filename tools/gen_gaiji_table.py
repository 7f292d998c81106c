#!/usr/bin/env python3
"""Writes src/data/gaiji_table.inc: the gaiji description -> replacement rows.

First the hand-written rows (notes whose character the dictionary lacks or gives otherwise, and escapes
missing from it), then one row per dictionary entry with a <description>, in document order; the first
row of a description wins. An entry's character is its JIS X 0213 cell under the JIS X 0213 mapping
(from <jisx0213>, or from the note's full text where only that names it), else the code point of its
<unicode code>; an entry with neither gets no row (the note then shows as written), whatever its
<characters> hold: its <characters> are often the
components it is made of or private-use stand-ins, never a character to show (and the XML's own
characters have a few wrong cells, e.g. ASCII "[" for 1-1-46). A small kana with neither code gets an
empty character instead, and the readers draw the description's last character reduced.

usage: gen_gaiji_table.py PATH/TO/Chuki.xml
"""
import os
import re
import sys
import unicodedata
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(__file__))
import jisx0213  # noqa: E402

HAND_WRITTEN = [
    ("「めへん＋匡」", "眶"),
    ("「虫へん＋車」", "蛼"),
    ("感嘆疑問符", "⁉"),
    ("始め二重山括弧", "《"),
    ("終わり二重山括弧", "》"),
    ("始めきっこう（亀甲）括弧", "〔"),
    ("「一／ぼう」", "万\U000E0102"),
    ("「广＋敝」", "⿸广敝"),
    ("感嘆符三つ", "!!!"),
    ("「井に濁点」", "井\u3099"),
    ("丸ヤ", "㋳"),
    ("SCHWA小文字", "ə"),
    # Kana with a voiced mark that no code holds: the kana and the combining mark, as 「井に濁点」.
    ("濁点付き平仮名え", "え\u3099"),
    ("濁点付き片仮名ラ", "ラ\u3099"),
    ("半濁点付き片仮名ラ", "ラ\u309A"),
    ("濁点付き二の字点", "〻\u3099"),
    # Escapes the dictionary lacks.
    ("縦線", "｜"),
    ("米印", "※"),
]

# Descriptions the transcription gives wrong, by the entry's JIS X 0213 cell. 2-82-2 is 䀹, 目 beside 夾
# (filed under 7 strokes), but is written 「目＋來」, which is 睞's own description (8 strokes): with the
# first row of a description winning, every 「目＋來」 note showed 䀹.
CORRECTED_DESCRIPTIONS = {
    (2, 82, 2): "「目＋夾」",
}


def utf16_units(s):
    return len(s.encode("utf-16-le")) // 2


def local(tag):
    return tag.rsplit("}", 1)[-1]


def child(elem, name):
    for c in elem:
        if local(c.tag) == name:
            return c
    return None


def is_private_use(ch):
    return any(unicodedata.category(c) == "Co" for c in ch)


# A plane-row-cell written in the note's full text ("、1-9-8", "、第3水準1-85-57").
FULL_TEXT_CELL = re.compile(r"(?:^|、)(?:第[34]水準)?([12])-(\d{1,2})-(\d{1,2})(?=、|$)")


def entry_cell(note):
    jis = child(note, "jisx0213")
    if jis is not None:
        return int(jis.get("men")), int(jis.get("ku")), int(jis.get("ten"))
    full = child(note, "full")
    m = FULL_TEXT_CELL.search(full.text or "") if full is not None else None
    return tuple(int(g) for g in m.groups()) if m else None


def note_character(note):
    """(rule, character) of a note: its JIS X 0213 cell (as <jisx0213>, or written in <full> where the
    element is missing), else its <unicode> code; (None, None) when it has neither."""
    cell = entry_cell(note)
    if cell is not None:
        mapped = jisx0213.lookup(*cell)
        if mapped:
            return "jis", mapped
    code = child(note, "unicode")
    if code is not None and code.get("code"):
        try:
            return "unicode", "".join(chr(int(c, 16)) for c in code.get("code").split("+"))
        except ValueError:
            pass
    return None, None


def dictionary_rows(path):
    rows = []
    for elem in ET.parse(path).iter():
        if local(elem.tag) != "entry":
            continue
        note = child(elem, "note")
        if note is None:
            continue
        desc = child(note, "description")
        if desc is None or not desc.text:
            continue
        desc = CORRECTED_DESCRIPTIONS.get(entry_cell(note), desc.text.strip())
        rule, ch = note_character(note)
        if rule is None:
            # A small kana with no code point of its own stands as its name's last character.
            rule, ch = ("small", "") if "小書き" in desc else ("none", None)
        elif not 1 <= utf16_units(ch) <= 3 or is_private_use(ch):
            rule, ch = "none", None
        rows.append((rule, desc, ch))
    return rows


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    rows, seen = [], {}
    counts = {"hand": 0, "jis": 0, "unicode": 0, "small": 0}
    dictionary = dictionary_rows(sys.argv[1])
    candidates = [("hand", d, c) for d, c in HAND_WRITTEN] + dictionary
    for rule, desc, ch in candidates:
        # An entry without a code gives no row, so a later entry of the same description may.
        if rule == "none" or desc in seen:
            continue
        seen[desc] = ch
        rows.append((desc, ch))
        counts[rule] += 1
    # One description naming two characters shadows one of them: such an entry's description is wrong
    # and needs a correction above (a hand-written row overrides on purpose).
    hand = {d for d, _ in HAND_WRITTEN}
    clashes = sorted({d for rule, d, ch in dictionary
                      if rule != "none" and d not in hand and seen.get(d) != ch})
    if clashes:
        sys.exit("descriptions given to two characters: " + " ".join(clashes))
    empty = [desc for desc, ch in rows if not ch]
    root = os.path.join(os.path.dirname(__file__), "..")
    out = os.path.join(root, "src", "data", "gaiji_table.inc")
    with open(out, "w", encoding="utf-8") as f:
        f.write("// Generated by tools/gen_gaiji_table.py from the gaiji annotation dictionary (CC0). Do not edit.\n")
        f.write("// %d rows: %d hand-written, %d by JIS X 0213 cell, %d by Unicode code, %d small kana with an"
                " empty character.\n" % (len(rows), counts["hand"], counts["jis"], counts["unicode"], counts["small"]))
        f.write("inline constexpr int kGaijiRowCount = %d;\n" % len(rows))
        f.write("inline constexpr const char16_t* GaijiDescriptionTable[%d] = {\n" % (len(rows) + 1))
        for desc, _ in rows:
            f.write("    %s,\n" % jisx0213.c_literal(desc))
        f.write('    u"",\n};\n')
        f.write("inline constexpr const char16_t* GaijiReplacementTable[%d] = {\n" % (len(rows) + 1))
        for _, ch in rows:
            f.write("    %s,\n" % jisx0213.c_literal(ch))
        f.write('    u"",\n};\n')
    print("%d rows: %d hand-written, %d by JIS X 0213 cell, %d by Unicode code, %d small kana; empty: %s"
          % (len(rows), counts["hand"], counts["jis"], counts["unicode"], counts["small"], " ".join(empty)))


if __name__ == "__main__":
    main()
