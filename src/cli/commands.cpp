/*
 * Holds the table of the command-line tool's verbs, each pairing a verb's name, its usage text and
 * the function that runs it. The run functions are only declared here, with the by-value vector
 * parameter that the table's function-pointer field requires, and each verb's own file supplies
 * the body the linker binds to it. Commands() builds the table once, on its first call, and every
 * later caller reads the same vector in the order written here.
 */
#include "cli/commands.h"

namespace xuanshu::cli {

// Each verb is defined in its own file.
int RunConvert(std::vector<std::string> args);
// Each declaration must match its definition exactly, name and by-value vector parameter alike.
// The table stores these as plain function pointers, so a mismatch shows up as an unresolved
// symbol when linking, not as a compile error here. Taking the vector by value lets a run function
// move it straight into its own parser, as RunConvert does with Args.
int RunRegister(std::vector<std::string> args);
// Per its usage, import writes the native UTF-8 lines of character or word and code that a
// registration converts. Those are the same lines that convert and register accept as a native
// TABLE.
int RunImport(std::vector<std::string> args);
int RunFrequencyTable(std::vector<std::string> args);
// Per its usage, this rebuilds the index from the keystroke-time table, which is why the usage
// asks for a run after every edit of that table.
int RunKeytimeIndex(std::vector<std::string> args);
int RunRace(std::vector<std::string> args);
// The tournament and analyze functions carry a Command suffix that the verbs do not. The table
// maps the short verb names to them, so the suffix never appears on the command line.
int RunTournamentCommand(std::vector<std::string> args);
// Per its usage, the model is kept per entry in NAME.MODEL, and setting spec removes that file, so
// an entry without the file is typed as spec.
int RunModel(std::vector<std::string> args);
int RunAnalyzeCommand(std::vector<std::string> args);
// diff accepts the same source options as race but refuses standard input as an --article (RunDiff
// checks for "-"), which its usage states.
int RunDiff(std::vector<std::string> args);

// Returns a reference to a function-local static. The language builds it once, on the first call
// and thread-safely, and it lives until the program exits, so callers may hold the reference and
// the const char* fields without copying them.
const std::vector<Command>& Commands() {
  // Each usage is a run of adjacent string literals that the compiler joins into one. The pattern
  // kept throughout is: the verb and its options first, continuation option lines indented five
  // spaces, description lines six, and every line but the last ending in a line feed. Keep that
  // pattern when adding a verb. Also keep the names distinct, since nothing here checks them.
  static const std::vector<Command> commands = {
      {"convert",
       "convert TABLE [--format F] [--punct-file FILE] [--encoding gbk|utf-8|auto] [-o OUT]\n"
       "     [--reduce cheapest|first] [--table-punctuation keep|aside] [--model M]\n"
       "     [--explain FILE]\n"
       "      converts a code table into the entry table bytes (GBK) and writes them to OUT or\n"
       "      standard output; FILE holds up to 27 lines, line i the value typed in row i of the\n"
       "      punctuation table. TABLE is in any format F: auto (the default: found from the\n"
       "      file), native (lines of character and code, UTF-8 or GBK, taken as they stand),\n"
       "      rime, cin, fcitx, mb, table, ibus-db, scim-bin, yong, sogou or columns. A table\n"
       "      read by an importer (every format but native) is reduced the cheapest way: each\n"
       "      character takes, of all its codes and its places among their candidates, the form\n"
       "      of fewest keys under the base of the model M (spec unless given; ties go to the\n"
       "      code the table gives first), and its entries for the marks of the punctuation\n"
       "      table are set aside, so the punctuation values type them. Native lines keep the\n"
       "      registration rule (the first code a character shows) and their punctuation;\n"
       "      --reduce and --table-punctuation choose either way for any table. --explain\n"
       "      writes one UTF-8 row per character of the cheapest reduction: the character, its\n"
       "      form and the form's keys, then code, position, form and keys of every other form\n"
       "      it had, separated by TABs. A summary line of what was read (and what the reduction\n"
       "      did) goes to standard error",
       RunConvert},
      {"register",
       "register NAME TABLE [--format F] [--punct-file FILE] [--encoding gbk|utf-8|auto]\n"
       "     [--folder DIR] [--model M] [--reduce cheapest|first]\n"
       "     [--table-punctuation keep|aside] [--explain FILE]\n"
       "      converts TABLE (any format F, reduced as for convert) and writes it as the entry\n"
       "      NAME into the contest folder 参赛输入法 (next to the program, or in the user's\n"
       "      data folder when the program is installed: see --version), or under DIR\n"
       "      (DIR/参赛输入法/NAME.TXT); --model writes how it is typed (see model), and the\n"
       "      forms are priced under it, else under the model NAME already has",
       RunRegister},
      {"model",
       "model NAME [M] [--folder DIR]\n"
       "      shows or sets how the entry NAME is typed, stored as NAME.MODEL beside it:\n"
       "      spec (the codes as the table gives them; the default, and setting it removes the\n"
       "      file), space (every code ends with the space), auto=N (N 1..8: a code of N or\n"
       "      more keys commits itself), unique (a code commits itself when no other code\n"
       "      begins with it), each optionally followed by ,topup (the next character's first\n"
       "      key commits a code when it cannot continue it), or topup alone",
       RunModel},
      {"import",
       "import TABLE [--format F] [--encoding gbk|utf-8|auto] [-o OUT]\n"
       "      reads a code table in any format F (as for convert) and writes the native lines\n"
       "      of character or word and code (UTF-8) that a registration converts, to OUT or\n"
       "      standard output; a summary line goes to standard error",
       RunImport},
      {"frequency-table",
       "frequency-table [-o OUT]\n"
       "      writes the built-in frequency ranking of the 6763 GB2312 hanzi (GBK rows\n"
       "      \"character rank\" separated by CR LF) to OUT or standard output",
       RunFrequencyTable},
      {"keytime-index",
       "keytime-index [--folder DIR]\n"
       "      rebuilds the index 击键时间索引.TNX of the keystroke-time table 按键时间当量表.tdb\n"
       "      next to the program, or in DIR (run it after editing the table); an installed\n"
       "      program works on the user's copy of the table in $XDG_DATA_HOME/xuanshu",
       RunKeytimeIndex},
      {"race",
       "race --champion E --challenger E --article FILE [--rate 1..13|fast] [--json]\n"
       "     [--encoding gbk|utf-8|auto] [--folder DIR] [--equiv-rate 1..20|fast]\n"
       "     [--keytime-folder DIR] [--words] [--model M] [--seed S] [--replicates R]\n"
       "     [--block L] [--corpus PATH] [--char-freq FILE] [--word-freq FILE]\n"
       "      races two entries over the article FILE (UTF-8 or GBK); E is an entry file or an\n"
       "      entry name of the contest folder next to the program (or under DIR); prints the\n"
       "      result report (UTF-8, one line end added) or, with --json, every result as JSON;\n"
       "      --rate is the keys per second (default 8; fast: no waiting, 14 in the figures);\n"
       "      the JSON holds each side's key-balance and combined-speed reports, the latter at\n"
       "      --equiv-rate 1..20|fast equivalent keys per second (default: the --rate number)\n"
       "      with the key-time table of the program's folder or of --keytime-folder DIR;\n"
       "      --words adds each side's word-aware figures (its words from NAME.WORDS beside\n"
       "      the entry file; characters only when that file is missing or unusable);\n"
       "      each entry is typed under its model (see model), or all under --model M;\n"
       "      the confidence figures resample the race characters in blocks of L (default 100)\n"
       "      R times (default 2000, 1..1000000) from seed S (default 1);\n"
       "      a corpus in place of the article: --article repeated, --corpus PATH (a folder:\n"
       "      its .txt files in name order; or a list file: one article path a line, paths\n"
       "      relative to the list, optionally a TAB and a whole weight), --char-freq FILE and\n"
       "      --word-freq FILE (lines of text, TAB, count; each item typed alone and counted\n"
       "      count times), in any mix: each article is raced on its own and counts its weight\n"
       "      times; prints a table of every article's figures and the pooled row, or with\n"
       "      --json {\"articles\": [each article's race as above, with \"article\" and\n"
       "      \"weight\"], \"pooled\": {…}}; the confidence figures resample each article's\n"
       "      blocks (a list's items) on their own",
       RunRace},
      {"tournament",
       "tournament E1 E2 ... --article FILE [--rate 1..13|fast] [--equiv-rate 1..20|fast]\n"
       "     [--json] [--html OUT.html] [--encoding gbk|utf-8|auto] [--folder DIR]\n"
       "     [--keytime-folder DIR] [--words] [--model M] [--analysis] [--seed S]\n"
       "     [--replicates R] [--block L] [--corpus PATH] [--char-freq FILE] [--word-freq FILE]\n"
       "      races every pair of the entries (E as in race; the first named is the champion)\n"
       "      over the article FILE and each entry against itself; prints the standings (1 point\n"
       "      a win, 0.5 a draw; ties by fewer keys per character, then name), or with --json\n"
       "      every race and each entry's solo figures and reports; --html writes the report\n"
       "      with its charts as one page; --words also races every pair and entry word-aware\n"
       "      (words from NAME.WORDS beside each entry file), ranks by the word-aware keys and\n"
       "      shows both figures; each entry is typed under its model, or all under --model M;\n"
       "      --analysis adds each entry's analysis of its solo race (as analyze gives it)\n"
       "      to the JSON; the report always shows it; --seed, --replicates and --block set the\n"
       "      confidence figures as for race;\n"
       "      over a corpus (--article repeated, --corpus, --char-freq, --word-freq as for race)\n"
       "      every pair races over each article on its own; prints the standings pooled with\n"
       "      the weights (a race won by fewer pooled keys) and each article's own standings,\n"
       "      or with --json {\"articles\": [each article's \"standings\" and \"races\"], "
       "\"pooled\":\n"
       "      {\"standings\", \"races\" with their confidence}}; --html shows both; --analysis\n"
       "      takes one article only",
       RunTournamentCommand},
      {"analyze",
       "analyze E1 [E2 ...] --article FILE [--words] [--rate 1..13|fast] [--json]\n"
       "     [--html OUT.html] [--encoding gbk|utf-8|auto] [--folder DIR]\n"
       "     [--keytime-folder DIR] [--model M] [--corpus PATH] [--char-freq FILE]\n"
       "     [--word-freq FILE]\n"
       "      analyses each entry (E as in race) typing the article FILE against itself: key\n"
       "      transitions by class (same finger, row jumps, little-finger interference, awkward\n"
       "      reaches), the load of every key, finger, hand and row, key-time equivalents over\n"
       "      the text and over windows of 100 characters, frequency tiers of the table and the\n"
       "      article, and the costliest characters; prints the entries side by side, or with\n"
       "      --json every figure; --html writes the analysis as one page; --words analyses the\n"
       "      word-aware typing (words from NAME.WORDS beside each entry file); each entry is\n"
       "      typed under its model (see model), or all under --model M;\n"
       "      over a corpus (--article repeated, --corpus, --char-freq, --word-freq as for race)\n"
       "      each entry types each article on its own (no key transition from one article into\n"
       "      the next, no window spanning two); prints the figures pooled with the weights and\n"
       "      each article's own, or with --json {\"articles\": [each article's \"article\",\n"
       "      \"kind\", \"weight\", \"articleChars\" and \"entries\"], \"pooled\":\n"
       "      {\"articleChars\", \"entries\"}}; --html shows both",
       RunAnalyzeCommand},
      {"diff",
       "diff A B --article FILE [--words] [--json] [--html OUT.html] [--rate 1..13|fast]\n"
       "     [--encoding gbk|utf-8|auto] [--folder DIR] [--keytime-folder DIR] [--model M]\n"
       "     [--seed S] [--replicates R] [--block L] [--corpus PATH] [--char-freq FILE]\n"
       "     [--word-freq FILE]\n"
       "      races A (the champion) against B (E as in race) and lists every character the two\n"
       "      type differently, largest |Δ按键| first: its occurrences, the keys each side spends\n"
       "      on it (a word's keys go to its first character), Δ按键 = B - A, the change of the\n"
       "      key-time equivalents its codes make, its frequency tier and both codes; at the top\n"
       "      the pair's 胜负把握, the key difference with its 95% interval, and the sums of the\n"
       "      characters' Δ checked against the races' differences; --json gives every figure,\n"
       "      --html writes the page with the largest gains and losses as bars; --article may\n"
       "      be repeated or replaced by --corpus, --char-freq and --word-freq as for race (not\n"
       "      standard input); each entry is typed under its model, or all under --model M",
       RunDiff},
  };
  // The literals behind name and usage have static storage and the run fields point at functions,
  // so every returned entry stays valid for the whole run.
  return commands;
}

}  // namespace xuanshu::cli
