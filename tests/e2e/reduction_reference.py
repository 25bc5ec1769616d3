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
def conversion_keeps(line):
    """The GBK bytes of a native line, or None when GBK cannot hold a character of it."""
    try:
        return line.encode("gbk")
    except UnicodeEncodeError:
        return None


BLANKS = (b"\t", b"\xa1\xa1")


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
            width, blank = (2 if b[pos] >= 0x80 and pos + 1 < len(b) else 1), False
        pos += width
        if not blank:
            end = pos
    return b[:end]


def read_line(b):
    """(text, code) of an entry line, or None."""
    b = trim_blanks_front(b)
    if not b:
        return None
    code_start = 0
    while code_start < len(b) and b[code_start] >= 0x80:
        code_start += 1
    text = trim_blanks(b[:code_start])
    if len(text) % 2 or not text:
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
        if b[pos] < 0x80 or pos + 1 == len(b):
            w = 1
        elif 0x30 <= b[pos + 1] <= 0x39 and pos + 3 < len(b):
            w = 4
        else:
            w = 2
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
    rewritable_item = len(item) == 2 or len(char_widths(item)) > 1  # a two-byte character or a word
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
        is_char = len(text) == 2
        text_count[key] = text_count.get(key, 0) + 1
        char_pos = 0
        if is_char:
            char_count[key] = char_count.get(key, 0) + 1
            char_pos = char_count[key]
        records.append([key, code, char_pos, text_count[key]])

    chars, words, rows = [], [], []
    later = selection = 0
    for text in order:
        is_char = len(text) == 2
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
        fields = [text.decode("gbk"), options[best][2].decode("gbk"), options[best][3].decode("gbk")]
        for i, (code, pos, f, k) in enumerate(options):
            if i != best:
                fields += [code.decode("gbk"), str(pos), f.decode("gbk"), k.decode("gbk")]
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
                      "%s: %s and %s share the form %s" % (label, forms.get(code.lower(), b"").decode(
                          "gbk"), ch.decode("gbk"), code.decode()))
                forms[code.lower()] = ch
            cheapest = {t: min(len(o[3]) for o in options) for t, options, _ in chars}
            for ch, code in tokens(first):
                check(len(keys_under(model, ch, code)) == cheapest[ch],
                      "%s: %s is not typed with the fewest keys" % (label, ch.decode("gbk")))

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
