#!/usr/bin/env python3
"""End to end: the tournament's figures over hanzi against an independent count.

Three real code tables from Debian packages (Rime and ibus-table wubi, the OpenVanilla zhengma
.cin) race in a tournament over two real articles, with and without --words. Every solo's and
every pair side's "hanzi", "other" and "common" objects (of the tournament, and of `race --json`
for each pair) must equal what this script counts from
the typed lists of the same races run one by one (`race --json`): each item's keys go to the first
character of its text (a one-byte character after another starts with its first key counted), a
hanzi is a character whose code point lies in a CJK unified or compatibility ideograph block or is
〇, and "common" keeps the hanzi every entry types alone. Exact fractions; rounding a half away
from zero.

Usage: hanzi_reference.py CLI SAMPLES_ROOT TEST_DATA_DIR
Exits 77 (skipped) when the sample tables or articles are not installed.
"""

import json
import os
import subprocess
import sys
import tempfile
from fractions import Fraction
from math import floor

CLI, SAMPLES, DATA = sys.argv[1], sys.argv[2], sys.argv[3]
KEYTIME_DIR = os.path.dirname(CLI)
SHARE = os.path.join(SAMPLES, "usr/share")

TABLES = [
    ("rime", os.path.join(SHARE, "rime-data/wubi86.dict.yaml"), "rime"),
    ("ibus", os.path.join(SHARE, "ibus-table/tables/wubi-haifeng86.db"), "ibus-db"),
    ("zhengma", "/usr/share/openvanilla/OVIMGeneric/zhengma.cin", "cin"),
]
ARTICLES = [
    os.path.join(DATA, "race_article.txt"),
    "/usr/share/games/fortunes/tang300.u8",
]
HANZI_BLOCKS = [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0x20000, 0x323AF), (0xF900, 0xFAFF),
                (0x2F800, 0x2FA1F), (0x3007, 0x3007)]


def is_hanzi(ch):
    return any(low <= ord(ch) <= high for low, high in HANZI_BLOCKS)


def hundredths(fraction):
    """Two decimals, a half away from zero."""
    n = floor(abs(fraction) * 100 + Fraction(1, 2))
    return "%s%d.%02d" % ("-" if fraction < 0 else "", n // 100, n % 100)


def items_of(typed_list):
    """(text, code) of every item: "text code" items joined by bars."""
    out = []
    for entry in typed_list.strip(" ").split("│"):
        if not entry or " " not in entry:
            continue
        text, rest = entry.split(" ", 1)
        out.append((text, rest.split(" ", 1)[0]))
    return out


def charges(typed_list):
    """Per character: [occurrences, keys, space keys], and the total of the keys."""
    out = {}
    total = 0
    for index, (text, code) in enumerate(items_of(typed_list)):
        first = text[0]
        counted = code
        if len(first.encode("gbk")) == 1 and index > 0:
            counted = code[1:]
        keys = max(1, len(counted))
        total += keys
        for i, ch in enumerate(text):
            c = out.setdefault(ch, [0, 0, 0])
            c[0] += 1
            if i == 0:
                c[1] += keys
                c[2] += counted.count("_")
    return out, total


def figures(charged, common):
    def of(chars):
        count = sum(charged[ch][0] for ch in chars)
        keys = sum(charged[ch][1] for ch in chars)
        space = sum(charged[ch][2] for ch in chars)
        return {"count": count, "keys": keys, "spaceKeys": space,
                "keysPerHanzi": hundredths(Fraction(keys, count)) if count else None,
                "keysPerHanziWithoutSpace":
                    hundredths(Fraction(keys - space, count)) if count else None}
    hanzi = [ch for ch in charged if is_hanzi(ch)]
    return {"hanzi": of(hanzi), "other": of([ch for ch in charged if not is_hanzi(ch)]),
            "common": of([ch for ch in hanzi if ch in common])}


def cli(*args):
    run = subprocess.run([CLI, *args], capture_output=True)
    if run.returncode != 0:
        sys.exit("xuanshu-cli %s failed: %s" % (" ".join(args), run.stderr.decode(errors="replace")))
    return json.loads(run.stdout)


def main():
    for path in [p for _, p, _ in TABLES] + ARTICLES:
        if not os.path.exists(path):
            print("skipped: %s is missing (run scripts/samples.sh, install fortunes-zh)" % path)
            sys.exit(77)
    failures = []
    checked = 0
    with tempfile.TemporaryDirectory() as site:
        for name, path, fmt in TABLES:
            subprocess.run([CLI, "register", name, path, "--format", fmt, "--folder", site],
                           capture_output=True, check=True)
        names = [name for name, _, _ in TABLES]
        for article in ARTICLES:
            # The hanzi each entry types alone, character by character.
            common = None
            for words in (False, True):
                args = ["--article", article, "--rate", "fast", "--folder", site,
                        "--keytime-folder", KEYTIME_DIR] + (["--words"] if words else [])
                where = os.path.basename(article) + (" --words" if words else "")
                got = cli("tournament", *names, "--json", *args)

                def stream(side):
                    return side["words"]["typedList"] if words else side["typedList"]

                def check(figs, want, label):
                    nonlocal checked
                    for key in ("hanzi", "other", "common"):
                        checked += 1
                        if figs.get(key) != want[key]:
                            failures.append("%s %s %s: %r, expected %r" % (
                                where, label, key, figs.get(key), want[key]))

                solo = {}
                for name in names:
                    side = cli("race", "--champion", name, "--challenger", name, "--json",
                               *args)["champion"]
                    solo[name] = side
                if common is None:
                    typed = [set(ch for text, _ in items_of(solo[n]["typedList"]) for ch in text)
                             for n in names]
                    common = set.intersection(*typed)
                    common = {ch for ch in common if is_hanzi(ch)}
                if got["commonHanzi"] != len(common):
                    failures.append("%s commonHanzi %r, expected %d" % (
                        where, got["commonHanzi"], len(common)))
                for entry in got["entries"]:
                    charged, total = charges(stream(solo[entry["name"]]))
                    own = solo[entry["name"]]
                    if total != (own["words"]["keyCount"] if words else own["keyCount"]):
                        failures.append("%s %s: typed list holds %d keys, the race %r" % (
                            where, entry["name"], total, own["keyCount"]))
                    figs = entry["solo"]["words"] if words else entry["solo"]
                    check(figs, figures(charged, common), entry["name"])
                    if figs["hanzi"]["count"] < 500:
                        failures.append("%s %s: only %d hanzi" % (
                            where, entry["name"], figs["hanzi"]["count"]))
                for race in got["races"]:
                    pair = cli("race", "--champion", race["champion"], "--challenger",
                               race["challenger"], "--json", *args)
                    for side, key in enumerate(("champion", "challenger")):
                        charged, _ = charges(stream(pair[key]))
                        figs = race["figures"][side]
                        check(figs["words"] if words else figs, figures(charged, common),
                              race["champion"] + "–" + race["challenger"] + " " + key)
                        # race --json says the same of each side; its characters are those both
                        # sides type, so its "common" is its "hanzi".
                        own = pair[key]["words"] if words else pair[key]
                        check(own, figures(charged, set(charged)),
                              "race " + race["champion"] + "–" + race["challenger"] + " " + key)
    for failure in failures[:40]:
        print(failure)
    if failures:
        print("%d differences" % len(failures))
        sys.exit(1)
    print("%d hanzi, other and common figures equal the count from the typed lists" % checked)


main()
