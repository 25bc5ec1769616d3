#!/usr/bin/env python3
"""Generates the built-in frequency ranking of the 6763 GB2312 hanzi.

Output: src/stats/frequency_rank_data.cpp, holding the ranking in its stored form: GBK text, one
row per character ("字 rank": the two-byte character, one space, the rank in decimal digits),
rows separated by CR LF, no line break after the last row. 6763 rows make exactly 59,758 bytes.

The build does not run this script; its output is committed. Rerun it by hand:

    python3 tools/make_frequency_table.py [--source FILE] [--output FILE] [--check]

--check compares the freshly generated text with the committed output instead of writing it (exit
status 1 when they differ, 77 when the source file is missing, so a test runner can skip).

Source
------
/usr/share/rime-data/pinyin_simp.dict.yaml from the Debian package rime-data-pinyin-simp
(version 0.0~git20230104.52b9c75-1; upstream https://github.com/rime/rime-pinyin-simp). Licence:
Apache-2.0 (the dictionary is derived from the Android Pinyin IME, also Apache-2.0). Each data
line is "text<TAB>pinyin<TAB>weight", the weight a whole number that grows with the frequency of
the text. Only the ranking computed from it is stored, not the dictionary itself.

Steps
-----
1. Weights. Read every data line (after the "..." line that ends the YAML header). Keep the
   lines whose text is a single character; add its weight to that character's total, so a
   character with several readings (行 háng/xíng, 了 le/liǎo …) counts all of them. Lines without
   a weight count 0.

2. The character set. Enumerate GB2312 through Python's gb2312 codec: the character at row r,
   cell c is the bytes (0xA0 + r, 0xA0 + c), c from 1 to 94. Level one is rows 16 to 55 (3755
   characters; row 55 ends at cell 89), level two rows 56 to 87 (3008 characters). Code points
   the codec does not decode are not characters. Their order of enumeration is the "GB2312
   order" used below. The script stops if the counts are not 3755 and 3008.

3. Base ranking. Sort the 6763 characters by summed weight, high first. Ties, and the characters
   the dictionary does not weigh at all (total 0), keep GB2312 order (a stable sort).

4. Fixed rows. These characters are placed at these ranks:
       1-20: 的 一 国 在 人 了 有 中 是 年 和 大 业 不 为 发 会 工 经 上
       100 面, 500 坚, 1000 堂, 3000 砚, 5000 绀, 6760 鲰, 6761 躜, 6762 撙, 6763 胙
   Each fixed character is taken out of the base ranking; the other characters keep their
   relative order and fill the free ranks from the top, and the fixed characters go into their
   ranks. Only the fixed characters are moved; FIXED_MOVED below (printed on every run) says how
   many of them were not at their rank already.

5. Level boundary. Ranks 1 to 867 must hold level-one characters only and rank 868 the first
   level-two character. Among the characters that are not fixed (all fixed ranks below 868 hold
   level-one characters, so their slots stay as they are), let N be the number of free slots
   above rank 868. The script relocates the smallest number of characters that satisfies the
   rule, every other character keeping its relative order: for every q from 0 to N it keeps the
   first q level-one characters of the sequence at the top, demotes the level-two characters that
   stand among them, promotes N - q further level-one characters to fill the region, and, if no
   character was demoted and the next one is level one, brings one level-two character up to
   rank 868; it picks the q with the fewest relocations (the largest q on a tie). Demoted
   level-two characters go directly below rank 867, in their previous order, the first of them
   at rank 868. BOUNDARY_MOVED below says how many characters were relocated.

Results of the last run (printed again on every run)
----------------------------------------------------
   14 GB2312 characters have no weight in the dictionary (radical forms such as 匚 冫 阝 钅 疒);
   they end the base ranking in GB2312 order.
   FIXED_MOVED = 28: of the 29 fixed characters only 的 already stood at its rank (一 was at 53,
   国 at 395, 业 at 612, 坚 at 1883, 胙 at 6432 ...); the 28 others were moved.
   BOUNDARY_MOVED = 10: the level-two characters 嗯 唔 呗 咩 噢 呃 喔 睇 诶 (and 咧, which the
   demotion of the nine would have pulled above rank 868) were demoted below rank 867, 嗯 taking
   rank 868; no level-one character had to be promoted.
   In all 38 characters were relocated; because the others close up behind them, 2850 characters
   end at a rank different from their base rank (RANK_CHANGED).
"""

import argparse
import os
import sys

DEFAULT_SOURCE = "/usr/share/rime-data/pinyin_simp.dict.yaml"
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_OUTPUT = os.path.join(REPO, "src", "stats", "frequency_rank_data.cpp")

FIXED = {rank + 1: ch for rank, ch in enumerate("的一国在人了有中是年和大业不为发会工经上")}
FIXED.update({100: "面", 500: "坚", 1000: "堂", 3000: "砚", 5000: "绀",
              6760: "鲰", 6761: "躜", 6762: "撙", 6763: "胙"})
FIRST_LEVEL_TWO_RANK = 868
TOTAL = 6763
STORED_SIZE = 59758


def gb2312_levels():
    """Returns (level_one, level_two): the characters of GB2312 in code order."""
    levels = []
    for first, last in ((16, 55), (56, 87)):
        chars = []
        for row in range(first, last + 1):
            for cell in range(1, 95):
                try:
                    ch = bytes((0xA0 + row, 0xA0 + cell)).decode("gb2312")
                except UnicodeDecodeError:
                    continue
                chars.append(ch)
        levels.append(chars)
    if len(levels[0]) != 3755 or len(levels[1]) != 3008:
        sys.exit("unexpected GB2312 counts: %d, %d" % (len(levels[0]), len(levels[1])))
    return levels


def read_weights(path):
    weights = {}
    in_body = False
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if not in_body:
                in_body = line == "..."
                continue
            if not line or line.startswith("#"):
                continue
            fields = line.split("\t")
            text = fields[0]
            if len(text) != 1:
                continue
            weight = int(fields[2]) if len(fields) > 2 and fields[2].strip() else 0
            weights[text] = weights.get(text, 0) + weight
    return weights


def place_fixed(base):
    fixed_chars = set(FIXED.values())
    rest = iter([ch for ch in base if ch not in fixed_chars])
    ranking = [FIXED[rank] if rank in FIXED else next(rest) for rank in range(1, TOTAL + 1)]
    moved = sum(1 for rank, ch in FIXED.items() if base[rank - 1] != ch)
    return ranking, moved


def fix_boundary(ranking, level_one):
    """Makes ranks 1..867 level one and rank 868 level two; returns (ranking, relocated)."""
    free_ranks = [r for r in range(1, TOTAL + 1) if r not in FIXED]
    seq = [ranking[r - 1] for r in free_ranks]
    n = sum(1 for r in free_ranks if r < FIRST_LEVEL_TWO_RANK)
    assert free_ranks[n] == FIRST_LEVEL_TWO_RANK
    for r in FIXED:
        if r < FIRST_LEVEL_TWO_RANK:
            assert FIXED[r] in level_one
    is_one = [ch in level_one for ch in seq]

    # For each q: the level-two characters before the q-th level-one character.
    best = None
    twos_before = 0
    ones = 0
    i = 0
    for q in range(0, n + 1):
        while ones < q:
            if is_one[i]:
                ones += 1
            else:
                twos_before += 1
            i += 1
        # i: index just after the q-th level-one character.
        promoted = n - q
        extra = 0
        if twos_before == 0:
            # The next kept character (after any promoted ones) must be level two.
            # The first character after the region that is neither promoted nor relocated.
            skipped = 0
            k = i
            while k < len(seq) and is_one[k] and skipped < promoted:
                skipped += 1
                k += 1
            if k < len(seq) and is_one[k]:
                extra = 1
        cost = promoted + twos_before + extra
        if best is None or cost <= best[0]:
            best = (cost, q, i, twos_before, promoted, extra)

    cost, q, i, _, promoted, extra = best
    prefix = seq[:i]
    top = [ch for ch in prefix if ch in level_one]
    demoted = [ch for ch in prefix if ch not in level_one]
    rest = seq[i:]
    promoted_chars = [ch for ch in rest if ch in level_one][:promoted]
    promoted_set = set(promoted_chars)
    rest = [ch for ch in rest if ch not in promoted_set]
    if extra:
        first_two = next(ch for ch in rest if ch not in level_one)
        rest.remove(first_two)
        demoted = [first_two]
    new_seq = top + promoted_chars + demoted + rest
    assert len(new_seq) == len(seq) and set(new_seq) == set(seq)
    assert all(ch in level_one for ch in new_seq[:n]) and new_seq[n] not in level_one

    result = list(ranking)
    for r, ch in zip(free_ranks, new_seq):
        result[r - 1] = ch
    return result, cost, len(demoted) - extra, promoted, extra


def stored_form(ranking):
    rows = ["%s %d" % (ch, rank) for rank, ch in enumerate(ranking, 1)]
    return "\r\n".join(rows).encode("gbk")


def cpp_source(ranking, data):
    lines = [
        "// Generated by tools/make_frequency_table.py from Debian's rime-data-pinyin-simp",
        "// (pinyin_simp.dict.yaml, Apache-2.0). Do not edit; rerun the script.",
        "#include \"stats/frequency_rank_data.h\"",
        "",
        "namespace xuanshu {",
        "",
        "namespace {",
        "",
        "// The ranking of the 6763 GB2312 hanzi, most frequent first: \"字 rank\" rows (GBK),",
        "// separated by CR LF.",
        "// clang-format off",
        "constexpr char kRows[] =",
    ]
    for rank, ch in enumerate(ranking, 1):
        gbk = ch.encode("gbk")
        row = "\\x%02X\\x%02X %d" % (gbk[0], gbk[1], rank)
        if rank != len(ranking):
            row += "\\r\\n"
        lines.append("    \"%s\"  // %s" % (row, ch))
    lines[-1] = lines[-1].replace("\"  //", "\";  //", 1)
    lines += [
        "// clang-format on",
        "",
        "}  // namespace",
        "",
        "std::string_view FrequencyRankData() {",
        "  return {kRows, sizeof(kRows) - 1};",
        "}",
        "",
        "}  // namespace xuanshu",
        "",
    ]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source", default=DEFAULT_SOURCE)
    parser.add_argument("--output", default=DEFAULT_OUTPUT)
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()

    if not os.path.exists(args.source):
        print("source %s not found" % args.source, file=sys.stderr)
        return 77 if args.check else 1

    level_one, level_two = gb2312_levels()
    gb_order = level_one + level_two
    weights = read_weights(args.source)
    base = sorted(gb_order, key=lambda ch: -weights.get(ch, 0))  # stable: ties keep GB2312 order
    ranking, fixed_moved = place_fixed(base)
    ranking, boundary_moved, demoted, promoted, extra = fix_boundary(ranking, set(level_one))

    assert len(ranking) == TOTAL and len(set(ranking)) == TOTAL
    assert all(ranking[r - 1] == ch for r, ch in FIXED.items())
    data = stored_form(ranking)
    assert len(data) == STORED_SIZE, len(data)
    assert data.startswith("的 1\r\n一 2\r\n国 3\r\n".encode("gbk"))

    changed = sum(1 for a, b in zip(base, ranking) if a != b)
    unweighted = sum(1 for ch in gb_order if weights.get(ch, 0) == 0)
    print("characters without weight: %d" % unweighted, file=sys.stderr)
    print("FIXED_MOVED = %d of %d" % (fixed_moved, len(FIXED)), file=sys.stderr)
    print("BOUNDARY_MOVED = %d (demoted %d, promoted %d, brought to 868 %d)"
          % (boundary_moved, demoted, promoted, extra), file=sys.stderr)
    print("RANK_CHANGED = %d characters differ in rank from the base ranking" % changed,
          file=sys.stderr)

    source = cpp_source(ranking, data)
    if args.check:
        with open(args.output, encoding="utf-8") as f:
            if f.read() != source:
                print("%s differs from the generated text" % args.output, file=sys.stderr)
                return 1
        return 0
    with open(args.output, "w", encoding="utf-8", newline="\n") as f:
        f.write(source)
    return 0


if __name__ == "__main__":
    sys.exit(main())
