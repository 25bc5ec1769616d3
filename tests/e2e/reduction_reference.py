#!/usr/bin/env python3
"""End to end: the cheapest reduction of real tables against an independent computation.

Real code tables from Debian packages (五笔86 as a Rime dictionary, an ibus-table database and an
fcitx .mb; 永码 ibus-table; 郑码 fcitx .mb; 仓颉5 Rime) are registered with xuanshu-cli under the
typing models space and spec. This script works out, from the rules of the reduction alone, what
each entry file, word file, explanation and summary must hold, and checks them:

- the lines: what `xuanshu-cli import` renders (the importers are not under test here), read as
  the conversion reads lines (GBK; a line whose character GBK cannot hold is skipped; the text is
  the run of non-ASCII bytes before the first ASCII byte, the code the rest);
- the table's own entries for the marks of the punctuation table are set aside;
- candidates: for every code (the code with "_" appended when shorter than four bytes, ASCII
  letters folded), the distinct characters that have it, in line order (for words: the distinct
  texts, characters and words); a text's position is its place among them;
- forms: position 1 is the code with "_" appended when shorter than four bytes; a later position
  p is the code without "_", "=" for each full page of seven before it and the digit
  ((p - 1) mod 7) + 1;
- cost: the number of keys the race types for the form under the model's base (space: a
  first-candidate form of a two-byte character or word whose key sequence holds a letter and
  only plain keys is typed as its key sequence and "_"; spec: the form as it stands);
- the choice: least cost, ties to the code the text shows first.

Then, on the entry file itself: no two characters share a form, and every character's form costs
the least of its forms. The figures per table are printed.

Usage: reduction_reference.py CLI SAMPLES_ROOT
Exits 77 (skipped) when the sample tables are not unpacked (scripts/samples.sh).
"""

import os
import re
import subprocess
import sys
import tempfile

CLI, SAMPLES = sys.argv[1], sys.argv[2]
SHARE = os.path.join(SAMPLES, "usr/share")

TABLES = [
    ("五笔86-rime", "rime-data/wubi86.dict.yaml"),
    ("五笔86-ibus", "ibus-table/tables/wubi-jidian86.db"),
    ("五笔86-fcitx", "fcitx/table/wbx.mb"),
    ("永码", "ibus-table/tables/yong.db"),
    ("郑码", "fcitx/table/zhengma.mb"),
    ("仓颉5", "rime-data/cangjie5.dict.yaml"),
]
MODELS = ["space", "spec"]

# The marks that the rows of the punctuation table code.
PUNCTUATION_MARKS = set("，。／；‘［］、｜丶《〈》〉？：∶（）{｛}｝|’“”！￥·…—`｀～＇")

SELECTION_DIGITS = "123456789"


# ---- Lines, as the conversion reads them (GBK bytes). ----
# The system's GB18030 converter (glibc's) gives a few basic-plane characters a two-byte form
# where Python's gives four bytes (the CJK radicals and characters of FE50-FEA0): those are asked
# of iconv, a table at a time.
BASIC_PLANE_FORMS = {}
BASIC_PLANE_TEXTS = {}


def learn_basic_plane_forms(text):
    wanted = sorted({c for c in text if ord(c) < 0x10000 and c not in BASIC_PLANE_FORMS and not c.isascii() and not gbk_holds(c)
                     and c not in "\r\n"})
    if not wanted:
        return
    out = subprocess.run(["iconv", "-c", "-f", "UTF-8", "-t", "GB18030"],
                         input="\n".join(wanted).encode("utf-8") + b"\n",
                         stdout=subprocess.PIPE, check=True).stdout.split(b"\n")
    for c, b in zip(wanted, out):
        BASIC_PLANE_FORMS[c] = b
        BASIC_PLANE_TEXTS[b] = c


def gbk_holds(ch):
    try:
        ch.encode("gbk")
        return True
    except UnicodeEncodeError:
        return False


def gbk_reads(pair):
    try:
        pair.decode("gbk")
        return True
    except UnicodeDecodeError:
        return False


def held_bytes(ch):
    """A character's bytes as the conversion holds it: its GBK bytes, else its GB18030 sequence;
    None for a private-use character, which nothing holds."""
    if ch == "\u20ac":
        return b"\x80"  # the system's GBK holds the euro sign as one byte (no whole character)
    try:
        return ch.encode("gbk")
    except UnicodeEncodeError:
        pass
    cp = ord(ch)
    if cp >= 0x10000:
        return ch.encode("gb18030")  # by arithmetic from 0x90308130
    b = BASIC_PLANE_FORMS.get(ch, b"")
    if 0xE000 <= cp <= 0xF8FF:
        return b if len(b) == 4 else None  # a private-use character only with its four bytes
    if len(b) == 4 or (len(b) == 2 and not gbk_reads(b)):
        return b
    return None


def conversion_keeps(line):
    """The bytes of a native line, or None when a character of it cannot be held."""
    out = []
    for ch in line:
        b = held_bytes(ch)
        if b is None:
            return None
        out.append(b)
    return b"".join(out)


def text_of(b):
    """Bytes back to text, character by character: as they were read, else GBK, else GB18030."""
    out, pos = [], 0
    while pos < len(b):
        ch = b[pos:pos + width_at(b, pos)]
        pos += len(ch)
        if ch in BASIC_PLANE_TEXTS:
            out.append(BASIC_PLANE_TEXTS[ch])
            continue
        try:
            out.append(ch.decode("gbk"))
        except UnicodeDecodeError:
            out.append(ch.decode("gb18030", errors="replace"))
    return "".join(out)


BLANKS = (b"\t", b"\xa1\xa1")


def four_byte_at(b, pos):
    lead = lambda c: 0x81 <= c <= 0xFE
    digit = lambda c: 0x30 <= c <= 0x39
    return pos + 3 < len(b) and lead(b[pos]) and digit(b[pos + 1]) and lead(b[pos + 2]) and digit(b[pos + 3])


def width_at(b, pos):
    """The width of the character at pos: 1, 2, or 4 for a GB18030 four-byte sequence."""
    if b[pos] < 0x80 or pos + 1 >= len(b):
        return 1
    return 4 if four_byte_at(b, pos) else 2


def whole_character(ch):
    """A character of the text part: four bytes, or two bytes with a GBK trail byte."""
    if len(ch) == 4:
        return True
    if len(ch) != 2:
        return False
    return ch[1] >= 0x80 or (0x81 <= ch[0] <= 0xFE and 0x40 <= ch[1] <= 0x7E)


def trim_blanks(b):
    changed = True
    while changed and b:
        changed = False
        for blank in BLANKS:
            if b.startswith(blank):
                b, changed = b[len(blank):], True
    # From the end: walk whole characters so that a full-width space is never half of another.
    end, pos, last = 0, 0, 0
    while pos < len(b):
        if b[pos:pos + 1] == b"\t":
            width, blank = 1, True
        elif b[pos:pos + 2] == b"\xa1\xa1":
            width, blank = 2, True
        else:
            width, blank = width_at(b, pos), False
        pos += width
        if not blank:
            end = pos
    return b[:end]


def read_line(b):
    """(text, code) of an entry line, or None."""
    b = trim_blanks_front(b)
    if not b:
        return None
    # The text ends at the first byte below 0x80 that begins a character.
    code_start = 0
    while code_start < len(b) and b[code_start] >= 0x80:
        width = width_at(b, code_start)
        if not whole_character(b[code_start:code_start + width]):
            return None
        code_start += width
    text = trim_blanks(b[:code_start])
    if not text:
        return None
    code = trim_blanks(b[code_start:])
    if not code:
        return None
    return text, code


def trim_blanks_front(b):
    while True:
        if b.startswith(b"\t"):
            b = b[1:]
        elif b.startswith(b"\xa1\xa1"):
            b = b[2:]
        else:
            return b


def table_entries(native_utf8):
    entries = []
    for line in native_utf8.split("\n"):
        b = conversion_keeps(line)
        if b is None:
            continue
        for piece in b.split(b" "):
            read = read_line(piece)
            if read:
                entries.append(read)
    return entries


def char_widths(b):
    """The widths of the characters of GBK (GB18030) bytes."""
    widths, pos = [], 0
    while pos < len(b):
        w = width_at(b, pos)
        widths.append(w)
        pos += w
    return widths


# ---- Forms and their keys. ----
def full_code(code):
    return code + b"_" if len(code) < 4 else code


def folded(code):
    return full_code(code).lower()


def form(code, position):
    if position == 1:
        return full_code(code)
    p = position - 1
    return code.replace(b"_", b"") + b"=" * (p // 7) + bytes([ord("1") + p % 7])


def keys_under(model, item, f):
    if model == "spec":
        return f
    widths = char_widths(item)
    rewritable_item = (len(widths) == 1 and widths[0] >= 2) or len(widths) > 1  # a character or a word
    s = f.decode("latin-1")
    if s and s[-1] in SELECTION_DIGITS:
        return f  # a selection form
    seq = s[:-1] if s.endswith("_") else s
    letter = any(c.isascii() and c.isalpha() for c in seq)
    plain = bool(seq) and all(" " < c < "\x7f" and c not in "_=0123456789" for c in seq)
    if not (rewritable_item and letter and plain):
        return f
    return seq.encode("latin-1") + b"_"


# ---- The reduction, from the definitions. ----
def reduce_table(entries, model, set_aside_punctuation=True):
    marks = {m.encode("gbk") for m in PUNCTUATION_MARKS if ord(m) >= 0x80}
    set_aside = set()
    texts = {}  # text -> list of [code key, spelling, char position, text position]
    order = []
    char_count, text_count = {}, {}
    for text, code in entries:
        if set_aside_punctuation and text in marks:
            set_aside.add(text)
            continue
        key = folded(code)
        records = texts.get(text)
        if records is None:
            records = texts[text] = []
            order.append(text)
        if any(r[0] == key for r in records):
            continue
        is_char = len(char_widths(text)) == 1 and len(text) >= 2
        text_count[key] = text_count.get(key, 0) + 1
        char_pos = 0
        if is_char:
            char_count[key] = char_count.get(key, 0) + 1
            char_pos = char_count[key]
        records.append([key, code, char_pos, text_count[key]])

    chars, words, rows = [], [], []
    later = selection = 0
    for text in order:
        is_char = len(char_widths(text)) == 1 and len(text) >= 2
        options = []
        for key, spelling, char_pos, text_pos in texts[text]:
            pos = char_pos if is_char else text_pos
            f = form(spelling, pos)
            options.append((spelling, pos, f, keys_under(model, text, f)))
        best = min(range(len(options)), key=lambda i: (len(options[i][3]), i))
        if is_char:
            chars.append((text, options, best))
            later += best != 0
            selection += options[best][1] > 1
        else:
            words.append((text, options[best][2]))
    return chars, words, later, selection, len(set_aside)


def explanation_rows(chars):
    out = []
    for text, options, best in chars:
        fields = [text_of(text), text_of(options[best][2]), text_of(options[best][3])]
        for i, (code, pos, f, k) in enumerate(options):
            if i != best:
                fields += [text_of(code), str(pos), text_of(f), text_of(k)]
        out.append("\t".join(fields) + "\n")
    return "".join(out)


# ---- Running the program. ----
def run(*args):
    return subprocess.run([CLI, *args], capture_output=True, check=True)


def summary_counts(stderr):
    line = stderr.decode("utf-8")
    m = re.search(r"characters typed by a later code (\d+), characters typed with a selection "
                  r"(\d+), punctuation marks set aside (\d+)", line)
    if not m:
        raise AssertionError("no reduction counts in the summary: " + line)
    return tuple(int(g) for g in m.groups())


def entry_first_section(entry, tail):
    if not entry.endswith(tail):
        raise AssertionError("the entry does not end with the punctuation and symbol sections")
    return entry[:len(entry) - len(tail)]


def tokens(section):
    out = []
    for token in section.split(b" ")[:-1]:
        width = char_widths(token)[0]
        out.append((token[:width], token[width:]))
    return out


failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what, file=sys.stderr)


def main():
    paths = [(name, os.path.join(SHARE, rel)) for name, rel in TABLES]
    missing = [p for _, p in paths if not os.path.exists(p)]
    if missing:
        print("missing sample tables (run scripts/samples.sh): " + ", ".join(missing))
        return 77
    work = tempfile.mkdtemp(prefix="xuanshu-reduction-")
    empty = os.path.join(work, "empty.txt")
    open(empty, "w").close()
    tail = run("convert", empty, "--format", "native").stdout

    print("table | model | characters | later code | selection | punctuation set aside | "
          "registration rule: characters sharing a form")
    for name, path in paths:
        native = run("import", path).stdout.decode("utf-8")
        learn_basic_plane_forms(native)
        entries = table_entries(native)
        for model in MODELS:
            label = name + " " + model
            explain = os.path.join(work, "explain.txt")
            registered = run("register", name, path, "--folder", work, "--model", model,
                             "--explain", explain)
            folder = os.path.join(work, "参赛输入法")
            with open(os.path.join(folder, name + ".TXT"), "rb") as f:
                entry = f.read()
            word_path = os.path.join(folder, name + ".WORDS")
            word_file = b""  # no file for a table without words
            if os.path.exists(word_path):
                with open(word_path, "rb") as f:
                    word_file = f.read().split(b"\n", 1)[1]
            with open(explain, encoding="utf-8") as f:
                explained = f.read()

            chars, words, later, selection, set_aside = reduce_table(entries, model)
            first = entry_first_section(entry, tail)
            expected = b"".join(t + options[best][2] + b" " for t, options, best in chars)
            check(first == expected, label + ": the characters differ from the reference")
            check(word_file == b"".join(t + f + b" " for t, f in words),
                  label + ": the words differ from the reference")
            check(explained == explanation_rows(chars),
                  label + ": the explanation differs from the reference")
            check(summary_counts(registered.stderr) == (later, selection, set_aside),
                  label + ": the summary's counts differ from the reference")

            # The two properties, on the entry file itself.
            forms = {}
            for ch, code in tokens(first):
                check(code.lower() not in forms,
                      "%s: %s and %s share the form %s" % (label, text_of(forms.get(code.lower(), b"")),
                          text_of(ch), code.decode()))
                forms[code.lower()] = ch
            cheapest = {t: min(len(o[3]) for o in options) for t, options, _ in chars}
            for ch, code in tokens(first):
                check(len(keys_under(model, ch, code)) == cheapest[ch],
                      "%s: %s is not typed with the fewest keys" % (label, text_of(ch)))

            # The registration rule on the same table, for comparison.
            before = run("convert", path, "--model", model, "--reduce", "first", "--table-punctuation",
                         "keep").stdout
            seen, shared = {}, 0
            for ch, code in tokens(entry_first_section(before, tail)):
                seen[code.lower()] = seen.get(code.lower(), 0) + 1
            shared = sum(n for n in seen.values() if n > 1)
            print("%s | %s | %d | %d | %d | %d | %d" % (name, model, len(chars), later, selection,
                                                      set_aside, shared))
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print("every table agrees with the reference")
    return 0


if __name__ == "__main__":
    sys.exit(main())
