#!/usr/bin/env python3
"""End to end: `xuanshu-cli analyze --json` against an independent computation.

Six real code tables from Debian packages (Rime, ibus-table, fcitx .mb, SCIM binary and two
OpenVanilla .cin tables) are registered with xuanshu-cli; over three real articles the analysis of
each entry, with and without --words, must equal, field by field, what this script works out from
the definitions of the analysis: the keyboard of touch typing, the transition classes and marks,
the load, the key-time equivalents and the windows of 100 characters, the frequency tiers and the
drill-down. Its only inputs are what the race reports (`race --json` of the entry against itself:
its typed lists, missing text and raceCharTotal), the entry file, the key-time table file and the
built-in ranking (`frequency-table`). Exact fractions throughout; rounding a half away from zero.

Usage: analysis_reference.py CLI SAMPLES_ROOT TEST_DATA_DIR
Exits 77 (skipped) when the sample tables or articles are not installed.
"""

import json
import os
import subprocess
import sys
import tempfile
from decimal import Decimal
from fractions import Fraction
from math import floor

CLI, SAMPLES, DATA = sys.argv[1], sys.argv[2], sys.argv[3]
KEYTIME_DIR = os.path.dirname(CLI)
SHARE = os.path.join(SAMPLES, "usr/share")
OPENVANILLA = "/usr/share/openvanilla/OVIMGeneric"
FORTUNES = "/usr/share/games/fortunes"

TABLES = [
    ("rime", os.path.join(SHARE, "rime-data/wubi86.dict.yaml"), "rime"),
    ("ibus", os.path.join(SHARE, "ibus-table/tables/wubi-haifeng86.db"), "ibus-db"),
    ("wbx", os.path.join(SHARE, "fcitx/table/wbx.mb"), "mb"),
    ("cangjie", os.path.join(SHARE, "scim/tables/CangJie3.bin"), "scim-bin"),
    ("zhengma", os.path.join(OPENVANILLA, "zhengma.cin"), "cin"),
    ("erbi", os.path.join(OPENVANILLA, "erbi-kuai.cin"), "cin"),
]
ARTICLES = [
    os.path.join(DATA, "race_article.txt"),
    os.path.join(FORTUNES, "tang300.u8"),
    os.path.join(FORTUNES, "song100.u8"),
]

# ---- The keyboard: finger, hand and row of every key. ----
FINGERS = {
    "L5": ["`1", "q", "a", "z"],
    "L4": ["2", "w", "s", "x"],
    "L3": ["3", "e", "d", "c"],
    "L2": ["45", "rt", "fg", "vb"],
    "R2": ["67", "yu", "hj", "nm"],
    "R3": ["8", "i", "k", ","],
    "R4": ["9", "o", "l", "."],
    "R5": ["0-=", "p[]\\", ";'", "/"],
}
PLACE = {}
for finger, rows in FINGERS.items():
    for row, keys in enumerate(rows):
        for key in keys:
            PLACE[ord(key)] = (finger, "left" if finger[0] == "L" else "right", row)
SHORT = {"L5", "L2", "R2", "R5"}
LITTLE = {"L5", "R5"}
KEY_NAMES = list("`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./")
assert len(KEY_NAMES) == 47
CLASSES = ["space", "other", "sameKey", "sameFingerBigJump", "sameFingerSmallJump",
           "sameFingerSameRow", "sameHand", "alternate"]
MARKS = ["littleFingerInterference", "awkward"]


def small(b):
    return b + 32 if 65 <= b <= 90 else b


def place(b):
    """(finger, hand, row) of a key byte, with the space bar and the other keys."""
    b = small(b)
    if b == ord("_"):
        return ("thumb", "thumb", 4)
    return PLACE.get(b, ("other", "other", "other"))


def classify(k1, k2):
    p1, p2 = place(k1), place(k2)
    marks = []
    if p1[0] == "thumb" or p2[0] == "thumb":
        return "space", marks
    if p1[0] == "other" or p2[0] == "other":
        return "other", marks
    gap = abs(p1[2] - p2[2])
    if small(k1) == small(k2):
        cls = "sameKey"
    elif p1[0] == p2[0]:
        cls = ("sameFingerBigJump" if gap >= 2 else
               "sameFingerSmallJump" if gap == 1 else "sameFingerSameRow")
    elif p1[1] == p2[1]:
        cls = "sameHand"
    else:
        cls = "alternate"
    if p1[1] == p2[1]:
        f1, f2 = p1[0], p2[0]
        if (f1 in LITTLE and f2 not in SHORT) or (f2 in LITTLE and f1 not in SHORT):
            marks.append("littleFingerInterference")
        if gap >= 2:
            upper, lower = (p1, p2) if p1[2] < p2[2] else (p2, p1)
            if upper[0] in SHORT and lower[0] not in SHORT:
                marks.append("awkward")
    return cls, marks


# ---- Rounding: exact fractions, a half away from zero. ----
def rounded(value, places):
    q = Fraction(value) * 10 ** places
    n = floor(abs(q) + Fraction(1, 2))
    return Decimal(-n if q < 0 else n).scaleb(-places)


def share(count, total):
    return rounded(Fraction(count * 100, total) if total else 0, 2)


# ---- Keys per hanzi. ----
HANZI_BLOCKS = [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0x20000, 0x323AF), (0xF900, 0xFAFF),
                (0x2F800, 0x2FA1F), (0x3007, 0x3007)]


def is_hanzi(ch):
    return any(low <= ord(ch) <= high for low, high in HANZI_BLOCKS)


def charges_of(stream):
    """Per character in order of first appearance: [occurrences, keys, space keys]; an item's keys
    go to the character it starts with."""
    charged = {}
    for text, code in items_of(stream):
        for i, ch in enumerate(text):
            c = charged.setdefault(ch, [0, 0, 0])
            c[0] += 1
            if i == 0:
                c[1] += len(code)
                c[2] += code.count("_")
    return charged


def excess_rows(streams):
    """Per entry: the characters (not one-byte ones) it spends more keys on than the entry of the
    run that spends the fewest, top 20 by the keys beyond them."""
    charged = {name: charges_of(stream) for name, stream in streams.items()}
    fewest = {}
    for c in charged.values():
        for ch, (_, keys, _) in c.items():
            fewest[ch] = min(fewest.get(ch, keys), keys)
    out = {}
    for name, c in charged.items():
        rows = [{"text": ch, "count": v[0], "keys": v[1], "fewestKeys": fewest[ch],
                 "excess": v[1] - fewest[ch]} for ch, v in c.items() if ord(ch) >= 0x80]
        out[name] = top(rows, lambda r: r["excess"])
    return out


def hanzi_figures(stream, common):
    charged = charges_of(stream)

    def of(chars):
        count = sum(charged[ch][0] for ch in chars)
        keys = sum(charged[ch][1] for ch in chars)
        space = sum(charged[ch][2] for ch in chars)
        return {"count": count, "keys": keys, "spaceKeys": space,
                "keysPerHanzi": str(rounded(Fraction(keys, count), 2)) if count else None,
                "keysPerHanziWithoutSpace":
                    str(rounded(Fraction(keys - space, count), 2)) if count else None}
    hanzi = [ch for ch in charged if is_hanzi(ch)]
    return {"hanzi": of(hanzi), "other": of([ch for ch in charged if not is_hanzi(ch)]),
            "common": of([ch for ch in hanzi if ch in common])}


# ---- Reading what the race reports. ----
def items_of(typed_list):
    """(text, code) of every item of a typed list: cut at every bar, spaces at the ends removed."""
    out = []
    for entry in typed_list.strip(" ").split("│"):
        if not entry or " " not in entry:
            continue
        text, rest = entry.split(" ", 1)
        out.append((text, rest.split(" ", 1)[0]))
    return out


def gbk(text):
    # A character GBK cannot hold is its GB18030 sequence (four bytes beyond GBK).
    try:
        return text.encode("gbk", errors="strict")
    except UnicodeEncodeError:
        return text.encode("gb18030", errors="strict")


def read_keytime(folder):
    values = {}
    with open(os.path.join(folder, "按键时间当量表.tdb"), "rb") as f:
        for raw in f.read().split(b"\n"):
            line = raw.rstrip(b"\r")
            if not line or line.startswith(b"#"):
                continue
            fields = line.split(b"\t")
            key = fields[0]
            if len(key) == 2 and key not in values:
                values[key] = Fraction(Decimal(fields[1].strip().decode()))
    return values


def read_ranking():
    out = subprocess.run([CLI, "frequency-table"], check=True, capture_output=True).stdout
    ranks = {}
    order = []
    for row in out.split(b"\r\n"):
        ch, rank = row.split(b" ")
        ranks[ch] = int(rank)
        order.append(ch)
    assert len(order) == 6763
    return ranks, order


def tier_of(rank):
    return 0 if rank <= 500 else 1 if rank <= 1500 else 2 if rank <= 3000 else 3


def code_class(code):
    if len(code) <= 2:
        return 0
    if len(code) == 3:
        return 1
    if len(code) == 4:
        return 2 if code.endswith(b"_") else 3
    return 4


def selection(code):
    return len(code) > 0 and code[-1:] in b"123456789"


def table_codes(table):
    """The code of the first occurrence of each two-byte character of an entry table text."""
    codes = {}
    i = 0
    while i < len(table):
        if table[i] >= 0x80 and i + 1 < len(table):
            ch = table[i:i + 2]
            if ch not in codes:
                end = table.find(b" ", i + 2)
                codes[ch] = table[i + 2:end if end >= 0 else len(table)]
            i += 2
        else:
            i += 1
    return codes


def stats(values):
    values = sorted(values)
    n = len(values)
    if n == 0:
        return {"mean": Decimal(0), "median": Decimal(0), "p90": Decimal(0),
                "worstTenth": Decimal(0)}
    median = values[n // 2] if n % 2 else (values[n // 2 - 1] + values[n // 2]) / 2
    p90 = values[-(-9 * n // 10) - 1]
    worst = -(-n // 10)
    return {"mean": rounded(sum(values) / n, 4), "median": rounded(median, 4),
            "p90": rounded(p90, 4), "worstTenth": rounded(sum(values[n - worst:]) / worst, 4)}


def top(rows, key, limit=20):
    """Rows with key > 0 by key, highest first, ties by first appearance (the rows' order)."""
    return sorted([r for r in rows if key(r) > 0], key=lambda r: -key(r))[:limit]


def reference(name, stream, char_list, missing_text, race_char_total, table, keytime, ranking,
              model):
    ranks, order = ranking
    items = [(text, gbk(text), gbk(code)) for text, code in items_of(stream)]
    keys = []  # (byte, item index)
    chars = 0
    for index, (text, raw, code) in enumerate(items):
        chars += len(text)
        keys += [(b, index) for b in code]
    total = len(keys)

    counts = {"all": dict.fromkeys(CLASSES + MARKS, 0), "within": dict.fromkeys(CLASSES + MARKS, 0)}
    totals = {"all": 0, "within": 0}
    eq_sum, eq_missing = Fraction(0), 0
    window_eq = [Fraction(0)] * len(items)
    pairs = {}
    for t in range(1, total):
        (k1, i1), (k2, i2) = keys[t - 1], keys[t]
        cls, marks = classify(k1, k2)
        scopes = ["all"] + (["within"] if i1 == i2 else [])
        for scope in scopes:
            counts[scope][cls] += 1
            totals[scope] += 1
            for mark in marks:
                counts[scope][mark] += 1
        cost = keytime.get(bytes([small(k2), small(k1)]))
        if cost is None:
            eq_missing += 1
        else:
            eq_sum += cost
            window_eq[i2] += cost
        if cls in ("sameKey", "sameFingerBigJump", "sameFingerSmallJump", "sameFingerSameRow") \
                and len(items[i2][1]) >= 2:
            pair = chr(small(k1)) + chr(small(k2))
            if pair not in pairs:
                pairs[pair] = {"pair": pair, "class": cls, "count": 0, "text": items[i2][0],
                               "code": items[i2][2].decode("gbk")}
            pairs[pair]["count"] += 1

    def transitions(scope):
        out = {c: {"count": counts[scope][c], "share": share(counts[scope][c], totals[scope])}
               for c in CLASSES + MARKS}
        out["total"] = totals[scope]
        return out

    load = {"keys": {}, "fingers": {}, "hands": {}, "rows": {}}
    for name_ in KEY_NAMES + ["_", "other"]:
        load["keys"][name_] = 0
    for f in list(FINGERS) + ["thumb", "other"]:
        load["fingers"][f] = 0
    for h in ["left", "right", "thumb", "other"]:
        load["hands"][h] = 0
    for r in ["0", "1", "2", "3", "4", "other"]:
        load["rows"][r] = 0
    for b, _ in keys:
        finger, hand, row = place(b)
        key = chr(small(b))
        load["keys"][key if key in load["keys"] and finger != "other" else "other"] += 1
        load["fingers"][finger] += 1
        load["hands"][hand] += 1
        load["rows"][str(row)] += 1
    load = {part: {k: {"count": v, "share": share(v, total)} for k, v in load[part].items()}
            for part in load}
    load["total"] = total

    # Windows of 100 characters.
    windows, current = [], [0, 0, Fraction(0)]
    for index, (text, raw, code) in enumerate(items):
        current[0] += len(code)
        current[1] += len(text)
        current[2] += window_eq[index]
        if current[1] >= 100:
            windows.append(current)
            current = [0, 0, Fraction(0)]
    if not windows and current[1] > 0:
        windows.append(current)

    equivalents = {
        "sum": rounded(eq_sum, 4), "transitions": total - 1 if total else 0,
        "missing": eq_missing,
        "mean": rounded(eq_sum / (total - 1), 4) if total > 1 else Decimal(0),
        "perChar": rounded(eq_sum / chars, 4) if chars else Decimal(0),
        # Over the transitions the table has a value for, and their share in percent.
        "coveredMean": rounded(eq_sum / (total - 1 - eq_missing), 4)
        if total - 1 - eq_missing > 0 else Decimal(0),
        "coverage": rounded(Fraction(100 * (total - 1 - eq_missing), total - 1), 1)
        if total > 1 else Decimal("100.0"),
        "windows": {"count": len(windows),
                    "keysPerChar": stats([Fraction(k, c) for k, c, e in windows]),
                    "equivalentPerChar": stats([e / c for k, c, e in windows])}}

    # Tiers.
    codes = table_codes(table)
    tiers = []
    for t in range(4):
        tier = {"characters": 0, "held": 0, "missing": 0, "selections": 0,
                "codeLengthCounts": [0] * 5, "keys": 0}
        for ch in order[[0, 500, 1500, 3000][t]:[500, 1500, 3000, 6763][t]]:
            tier["characters"] += 1
            code = codes.get(ch, b"")
            if code:
                tier["held"] += 1
                tier["keys"] += len(code)
                tier["selections"] += selection(code)
                tier["codeLengthCounts"][code_class(code)] += 1
        tier["missing"] = tier["characters"] - tier["held"]
        tier["keysPerChar"] = rounded(Fraction(tier["keys"], tier["held"]) if tier["held"] else 0, 2)
        tiers.append({"tier": "T%d" % (t + 1), "static": tier})
    tiers.append({"tier": "unranked"})
    dynamic = [{"occurrences": 0, "keys": 0, "selections": 0, "missing": 0} for _ in range(5)]
    for text, code in items_of(char_list):
        raw = gbk(text)
        if len(text) != 1 or len(raw) < 2:
            continue
        d = dynamic[tier_of(ranks[raw]) if raw in ranks else 4]
        d["occurrences"] += 1
        d["keys"] += len(gbk(code))
        d["selections"] += selection(gbk(code))
    for ch in missing_text:
        raw = gbk(ch)
        dynamic[tier_of(ranks[raw]) if raw in ranks else 4]["missing"] += 1
    for t, d in enumerate(dynamic):
        d["keysPerChar"] = rounded(Fraction(d["keys"], d["occurrences"]) if d["occurrences"] else 0, 2)
        d["share"] = share(d["occurrences"], race_char_total)
        tiers[t]["dynamic"] = d

    # Drill-down.
    tally = {}
    for text, raw, code in items:
        if len(raw) < 2:
            continue
        if text not in tally:
            tally[text] = {"text": text, "code": code.decode("gbk"), "count": 0, "sel": 0, "keys": 0}
        tally[text]["count"] += 1
        tally[text]["keys"] += len(code)
        tally[text]["sel"] += selection(code)
    rows = list(tally.values())
    missing = {}
    for ch in missing_text:
        missing[ch] = missing.get(ch, 0) + 1
    drill = {
        "selections": [{"text": r["text"], "code": r["code"], "count": r["sel"]}
                       for r in top(rows, lambda r: r["sel"])],
        "costliest": [{"text": r["text"], "code": r["code"], "count": r["count"], "keys": r["keys"]}
                      for r in top(rows, lambda r: r["keys"])],
        "sameFinger": top(list(pairs.values()), lambda r: r["count"]),
        "missing": [{"text": ch, "count": n}
                    for ch, n in top(list(missing.items()), lambda r: r[1])],
    }
    return {"name": name, "model": model, "raceCharTotal": race_char_total, "characters": chars, "keys": total,
            "transitions": {"all": transitions("all"), "within": transitions("within")},
            "load": load, "equivalents": equivalents, "tiers": tiers, "drill": drill}


def compare(got, want, path, failures):
    if isinstance(want, dict):
        if not isinstance(got, dict) or set(got) != set(want):
            failures.append("%s: keys %s, expected %s" % (path, sorted(got) if isinstance(got, dict)
                                                          else got, sorted(want)))
            return
        for k in want:
            compare(got[k], want[k], path + "." + k, failures)
    elif isinstance(want, list):
        if not isinstance(got, list) or len(got) != len(want):
            failures.append("%s: %r, expected %r" % (path, got, want))
            return
        for i, (g, w) in enumerate(zip(got, want)):
            compare(g, w, "%s[%d]" % (path, i), failures)
    elif isinstance(got, bool) != isinstance(want, bool) or got != want \
            or isinstance(got, str) != isinstance(want, str):
        failures.append("%s: %r, expected %r" % (path, got, want))


def cli(*args, check=True):
    run = subprocess.run([CLI, *args], capture_output=True)
    if check and run.returncode != 0:
        sys.exit("xuanshu-cli %s failed: %s" % (" ".join(args), run.stderr.decode(errors="replace")))
    return run


def main():
    for _, path, _ in TABLES:
        if not os.path.exists(path):
            print("skipped: %s is missing (run scripts/samples.sh)" % path)
            sys.exit(77)
    for path in ARTICLES:
        if not os.path.exists(path):
            print("skipped: %s is missing (install fortunes-zh)" % path)
            sys.exit(77)
    keytime = read_keytime(KEYTIME_DIR)
    ranking = read_ranking()
    failures = []
    with tempfile.TemporaryDirectory() as site:
        folder = os.path.join(site, "参赛输入法")
        for name, path, fmt in TABLES:
            cli("register", name, path, "--format", fmt, "--folder", site)
        names = [name for name, _, _ in TABLES]
        for article in ARTICLES:
            for words in (False, True):
                extra = ["--words"] if words else []
                common = ["--article", article, "--rate", "fast", "--folder", site,
                          "--keytime-folder", KEYTIME_DIR] + extra
                run = cli("analyze", *names, "--json", *common)
                got = json.loads(run.stdout, parse_float=Decimal)
                where = "%s%s" % (os.path.basename(article), " --words" if words else "")
                if got["rate"] != 14:
                    failures.append("%s: rate %r" % (where, got["rate"]))
                entries = got["entries"]
                if [e["name"] for e in entries] != names:
                    failures.append("%s: entries %r" % (where, [e["name"] for e in entries]))
                    continue
                streams, popped, excess = {}, {}, {}
                for name, entry in zip(names, entries):
                    race = json.loads(cli("race", "--champion", name, "--challenger", name, "--json",
                                          *common).stdout)
                    side = race["champion"]
                    stream = side["words"]["typedList"] if words else side["typedList"]
                    with open(os.path.join(folder, name + ".TXT"), "rb") as f:
                        table = f.read()
                    want = reference(name, stream, side["typedList"], side["missingText"],
                                     race["raceCharTotal"], table, keytime, ranking,
                                     side["model"])
                    streams[name] = stream
                    popped[name] = {k: entry.pop(k, None) for k in ("hanzi", "other", "common")}
                    excess[name] = entry["drill"].pop("excess", None)
                    before = len(failures)
                    compare(entry, want, "%s %s" % (where, name), failures)
                    if len(failures) == before and entry["keys"] == 0:
                        failures.append("%s %s typed nothing" % (where, name))
                # Keys per hanzi: each item's keys to the character it starts with; "common" over
                # the hanzi every entry's stream holds.
                typed = {n: {ch for text, _ in items_of(streams[n]) for ch in text} for n in names}
                common_hanzi = {ch for ch in set.intersection(*typed.values()) if is_hanzi(ch)}
                # "超额": per character, the keys beyond the fewest any entry spends on it.
                want_excess = excess_rows(streams)
                for name in names:
                    compare(excess[name], want_excess[name], "%s %s excess" % (where, name),
                            failures)
                if not any(want_excess.values()):
                    failures.append("%s: no entry has excess keys" % where)
                analyzed_hanzi = {}
                for name, entry in zip(names, entries):
                    analyzed_hanzi[name] = popped[name]
                    compare(analyzed_hanzi[name], hanzi_figures(streams[name], common_hanzi),
                            "%s %s hanzi" % (where, name), failures)
                # tournament --analysis carries the same analyses and keeps its own figures.
                if article == ARTICLES[0]:
                    plain = json.loads(cli("tournament", *names, "--json", *common).stdout,
                                       parse_float=Decimal)
                    tournament = json.loads(cli("tournament", *names, "--json", "--analysis",
                                                *common).stdout, parse_float=Decimal)
                    if got["articleChars"] != tournament["articleChars"]:
                        failures.append("%s: articleChars %r, the tournament's %r" % (
                            where, got["articleChars"], tournament["articleChars"]))
                    for entry, before in zip(tournament["entries"], plain["entries"]):
                        analysis = entry.pop("analysis", None)
                        compare({k: analysis.pop(k, None) for k in ("hanzi", "other", "common")},
                                analyzed_hanzi[entry["name"]],
                                where + " tournament hanzi " + entry["name"], failures)
                        compare(analysis["drill"].pop("excess", None), excess[entry["name"]],
                                where + " tournament excess " + entry["name"], failures)
                        compare(analysis, entries[names.index(entry["name"])],
                                where + " tournament " + entry["name"], failures)
                        compare(entry, before, where + " tournament figures", failures)
                    compare(tournament["races"], plain["races"], where + " races", failures)

        # Without a key-time table: "equivalents" is null, said on standard error; the rest stays.
        empty = os.path.join(site, "no-keytime")
        os.mkdir(empty)
        run = cli("analyze", "zhengma", "--json", "--article", ARTICLES[0], "--folder", site,
                  "--keytime-folder", empty)
        got = json.loads(run.stdout, parse_float=Decimal)["entries"][0]
        if got["equivalents"] is not None or "equivalents are not computed" not in \
                run.stderr.decode():
            failures.append("without a key-time table: %r / %r" % (got["equivalents"], run.stderr))
        if got["keys"] == 0:
            failures.append("without a key-time table nothing else was computed")

    for failure in failures[:40]:
        print(failure)
    if failures:
        print("%d differences" % len(failures))
        sys.exit(1)
    print("analyze --json equals the reference for %d tables over %d articles, with and without "
          "--words" % (len(TABLES), len(ARTICLES)))


main()
