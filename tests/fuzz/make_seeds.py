#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (tests/fuzz/corpus/<target>/) from the
repository's own test data: the test article tests/data/race_article.txt, the key-time table in
data/, and small tables of the kind the core tests use. Run it from anywhere; it replaces the
corpora. The fuzzers start from these and keep what they find in build/fuzz/corpus/."""
import hashlib
import pathlib
import re
import struct

ROOT = pathlib.Path(__file__).resolve().parents[2]
OUT = ROOT / "tests" / "fuzz" / "corpus"
ARTICLE = (ROOT / "tests" / "data" / "race_article.txt").read_text(encoding="utf-8")
KEYTIME = (ROOT / "data" / "按键时间当量表.tdb").read_bytes()


def gbk(text):
    return text.encode("gbk")


def write(target, items):
    folder = OUT / target
    folder.mkdir(parents=True, exist_ok=True)
    # Seeds written here are named by their hash; seeds added by hand (inputs that once found a
    # fault) keep their names and stay.
    for old in folder.iterdir():
        if re.fullmatch(r"[0-9a-f]{16}", old.name):
            old.unlink()
    for data in items:
        (folder / hashlib.sha1(data).hexdigest()[:16]).write_bytes(data)


# A made-up code table over the first characters of the test article: two letters per
# character, repeated codes so that candidates get selection digits.
hanzi = []
for ch in ARTICLE:
    if "\u4e00" <= ch <= "\u9fff" and ch not in hanzi:
        hanzi.append(ch)
letters = "abcdefghijklmnopqrstuvwxyz"
table_lines = [f"{ch}{letters[i % 26]}{letters[(i * 7) % 26]}" for i, ch in enumerate(hanzi[:80])]
table_lines += [f"{hanzi[0]}{letters[0]}", "内容liru", "w为", f"{hanzi[1]}\tzz", "为w 发f"]
table_utf8 = "\r\n".join(table_lines).encode("utf-8")
table_gbk = "\r\n".join(table_lines).encode("gbk")
punct = b"\n".join([b",", b".", b"", b";", b"abcd"])

write("conversion", [
    b"\0" + table_utf8,
    b"\0" + table_gbk,
    punct + b"\0" + b"\xef\xbb\xbf" + table_utf8,
    b"\0" + table_utf8[:-1],             # cut inside a character
    b"\0" + table_gbk + b"\xff",          # a stray byte
    # Characters whose GBK second byte is below 0x80 (風 EF 4C, 丂 81 40) and beyond GBK (𠀀).
    b"\0" + "風hne\r\n丂mvs\r\n𠀀ab\r\n𠀀風ab\r\n€x".encode("utf-8"),
    b"\0" + "風hne\r\n丂mvs\r\n𠀀ab\r\n𠀀風ab".encode("gb18030"),
])

entry_a = " ".join(f"{ch}{letters[i % 26]}{letters[(i * 3) % 26]}_" for i, ch in
                   enumerate(hanzi[:60])) + " ，,_ 。.  ]]  "
entry_b = " ".join(f"{ch}{letters[i % 26]}{i % 7 + 1}" for i, ch in
                   enumerate(hanzi[:50])) + " //  [[ "
snippet = ARTICLE[:120]
write("race", [
    gbk(entry_a) + b"\0" + gbk(entry_b) + b"\0" + snippet.encode("utf-8"),
    gbk(entry_a) + b"\0" + gbk(entry_b) + b"\0" + gbk(snippet) + b" a/[]1\r\n\xa3\xb1",
    gbk("我wo_ a a ") + b"\0" + gbk("我w2 ") + b"\0" + gbk("我a"),
    ("風hne 𠀀ab_ 時a ".encode("gb18030") + b"\0" + "風h_ 𠀀x_ ".encode("gb18030") + b"\0" +
     "風綠時𠀀𠂇風".encode("utf-8") + b"\x95\x32\x82"),
])

# The confidence figures: seed, replicates, block length and flags (bit 0: word-aware), then two
# tables and an article.
def confidence_head(seed, replicates, block, flags):
    return struct.pack("<Q", seed) + bytes([replicates - 1, block - 1, flags])
write("confidence", [
    confidence_head(1, 64, 10, 0) + gbk(entry_a) + b"\0" + gbk(entry_b) + b"\0" + snippet.encode("utf-8"),
    confidence_head(2**64 - 1, 7, 1, 1) + gbk(entry_a + " " + hanzi[0] + hanzi[1] + "zz") + b"\0" +
    gbk(entry_b) + b"\0" + gbk(snippet) + b" a/[]1\r\n",
    confidence_head(5, 1, 16, 0) + gbk("我 他t ") + b"\0" + gbk("我w ") + b"\0" + gbk("我他a"),
])

lines = KEYTIME.split(b"\n")
head = b"\n".join(lines[:60]) + b"\n"
def index_of(table):
    offsets = {}
    pos = 0
    for line in table.split(b"\n"):
        if line and not line.startswith(b"#") and len(line) >= 3 and line[2:3] == b"\t":
            offsets.setdefault(line[:2], pos)
        pos += len(line) + 1
    fnv = 0xcbf29ce484222325
    for b in table:
        fnv = ((fnv ^ b) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    out = b"XUANSHU-KEYTIME-INDEX 1 %d %016x\n" % (len(table), fnv)
    for key in sorted(offsets):
        out += key + b"\t" + str(offsets[key]).encode() + b"\n"
    return out
good = index_of(head)
write("key_time", [
    head + b"\0" + good,
    head + b"\0" + good[: good.index(b"\n", 80) + 1],  # index cut at a line end
    head + b"broken\n" + b"\0" + good,
    b"ow\t1.2\n_o\t0.9\na_\t1.0\n\0",
])

numbers = [(41, 40), (8 * 60 * 29, 30), (-1104165998943366424, 44), (2**63 - 1, 1),
           (-2**63, -1), (45996, 100000)]
write("text", [struct.pack("<qq", a, b) + snippet.encode("utf-8")[: 40 * (i + 1)]
               for i, (a, b) in enumerate(numbers)] +
      [struct.pack("<qq", 1, 3) + gbk(snippet) + b"\x1b]0;title\x07\r\n\xc2\x9b",
       struct.pack("<qq", 7, 2) + "風𠀀䶮😀".encode("gb18030") + b"\x81\x30\x81"])

write("entry_name", [gbk("五笔"), b"a.b", b"..", b"a/b", b"\xb0\x5c", b"n" * 251, b"n" * 252,
                     gbk("郑码") + b"\x7f"])

# The table importers: the first byte picks the format (0 detects it), the rest is a small table
# of each kind, written here over the made-up codes above.
rows = [(ch, f"{letters[i % 26]}{letters[(i * 7) % 26]}") for i, ch in enumerate(hanzi[:12])]
word = hanzi[0] + hanzi[1]
rime = ("# comment\n---\nname: t\nversion: \"1\"\nsort: by_weight\ncolumns:\n  - text\n  - code\n"
        "  - weight\n...\n" + "".join(f"{t}\t{c}\t{i}\n" for i, (t, c) in enumerate(rows)) +
        f"#{word}\tzz\n# no comment\n{word}\tzz\t5\n")
cin = ("%ename t\n%keyname begin\na A\n%keyname end\n%chardef begin\n" +
       "".join(f"{c} {t}\n" for t, c in rows) + "%chardef end\n")
fcitx = ("键码=abcdefghijklmnopqrstuvwxyz\n码长=4\n拼音=@\n[数据]\n" +
         "".join(f"{c} {t}\n" for t, c in rows) + f"@{rows[0][1]} {rows[0][0]}\n")
table = ("### comment\nBEGIN_DEFINITION\nNAME = t\nEND_DEFINITION\nBEGIN_CHAR_PROMPTS_DEFINITION\n"
         "a 工\nEND_CHAR_PROMPTS_DEFINITION\nBEGIN_TABLE\n" +
         "".join(f"{c}\t{t}\t{i}\n" for i, (t, c) in enumerate(rows)) + "END_TABLE\n")
yong = "name=t\nkey=abcdefghijklmnopqrstuvwxyz\n[DATA]\n" + "".join(
    f"{c} {t} ~{t}\n" for t, c in rows) + "^zz 不\n"
sogou = ";comment\n" + "".join(f"{c},{i % 3 + 1}={t}\n" for i, (t, c) in enumerate(rows))
columns = "".join(f"{t}\t{c}\n" for t, c in rows)
write("importer", [bytes([0]) + rime.encode("utf-8"), bytes([0]) + cin.encode("utf-8"),
                   bytes([0]) + fcitx.encode("utf-8"), bytes([0]) + table.encode("gb18030"),
                   bytes([0]) + yong.encode("gb18030"),
                   bytes([0]) + b"\xff\xfe" + sogou.encode("utf-16-le"),
                   bytes([0]) + columns.encode("utf-8"), bytes([11]) + columns.encode("utf-8"),
                   bytes([0]) + b"SCIM_Generic_Table_Phrase_Library_BINARY\nBEGIN_TABLE\n",
                   bytes([0]) + b"\0\0\0\0\x01", bytes([0]) + b"Rime::Table/4.0"])

# The HTML report: a flag byte (bit 0: word-aware), then names split at NUL bytes.
write("html", [b"\0" + gbk("五笔") + b"\0" + gbk("郑码"),
               b"\1" + b"<script>alert(1)</script>\0a&b\0\"q\" \'s\'\0" + gbk("仓颉") + b"&amp;",
               b"\0\x1b[2J\x07\0<!--\0]]>\xff\xfe"])
