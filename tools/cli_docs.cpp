// Generates the manual page xuanshu-cli(1) and the bash completion of xuanshu-cli from the
// program's own help text (`xuanshu-cli --help`), so that neither is ever copied by hand:
//   cli_docs man HELP VERSION OUT        writes the manual page
//   cli_docs bash HELP OUT               writes the bash completion
// The help text: "usage:" lines, then sections ("verbs:", "options:"), each a title line without
// indentation and blocks; a block starts with a line indented by two blanks (its synopsis, which
// goes on over lines indented by fewer than six blanks) and goes on with its description
// (indented by six blanks or more).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/table_import.h"

namespace {

struct Block {
  std::vector<std::string> synopsis;  // the lines, the first without its indentation
  std::vector<std::string> description;
};

struct Section {
  std::string title;  // "verbs"
  std::vector<Block> blocks;
};

struct Help {
  std::vector<std::string> usage;  // "xuanshu-cli VERB [ARGS]" …
  std::vector<Section> sections;
};

std::size_t Indent(const std::string& line) {
  const std::size_t n = line.find_first_not_of(' ');
  return n == std::string::npos ? line.size() : n;
}

Help ParseHelp(std::istream& in) {
  Help help;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const std::size_t indent = Indent(line);
    const std::string text = line.substr(indent);
    if (indent == 0 && text.rfind("usage: ", 0) == 0) {
      help.usage.push_back(text.substr(7));
    } else if (indent == 0 && text.back() == ':') {
      help.sections.push_back({text.substr(0, text.size() - 1), {}});
    } else if (indent > 0 && indent < 3 && !help.sections.empty()) {
      help.sections.back().blocks.push_back({{text}, {}});
    } else if (!help.sections.empty() && !help.sections.back().blocks.empty()) {
      Block& block = help.sections.back().blocks.back();
      if (indent < 6 && block.description.empty()) {
        block.synopsis.push_back(line.substr(2));
      } else {
        block.description.push_back(text);
      }
    } else if (!help.usage.empty() && indent > 0) {
      help.usage.push_back(text);  // a second usage line
    }
  }
  return help;
}

// Text for roff: backslashes and minus signs escaped, no request at the start of a line.
std::string Roff(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) {
    if (!out.empty()) out += ' ';
    out += l;
  }
  return out;
}

void WriteMan(const Help& help, const std::string& version, std::ostream& out) {
  out << ".\\\" Generated from the output of xuanshu-cli --help; do not edit.\n"
      << ".TH XUANSHU\\-CLI 1 \"\" \"xuanshu " << Roff(version) << "\" \"User Commands\"\n"
      << ".SH NAME\n"
      << "xuanshu\\-cli \\- rate Chinese input methods by racing their code tables, without a "
         "window\n"
      << ".SH SYNOPSIS\n";
  for (std::size_t i = 0; i < help.usage.size(); ++i) {
    if (i > 0) out << ".br\n";
    out << Roff(help.usage[i]) << '\n';
  }
  out << ".SH DESCRIPTION\n"
      << "\\fBxuanshu\\-cli\\fR is the headless front end of 玄枢 (xuanshu): it converts and "
         "registers code tables, races two registered input methods over an article key by key, "
         "runs tournaments and writes the results as text, JSON or HTML. Every figure is the one "
         "the window program \\fBxuanshu\\fR shows.\n";
  for (const Section& section : help.sections) {
    out << ".SH " << Roff(Upper(section.title)) << '\n';
    for (const Block& block : section.blocks) {
      const std::string& first = block.synopsis.front();
      const std::string name = first.substr(0, first.find(' '));
      out << ".SS " << Roff(name) << '\n' << ".nf\n";
      for (const std::string& l : block.synopsis)
        out << Roff(l) << '\n';
      out << ".fi\n";
      if (!block.description.empty()) out << ".PP\n" << Roff(Joined(block.description)) << '\n';
    }
  }
  out << ".SH FILES\n"
      << "When the key\\-time table \\fI按键时间当量表.tdb\\fR stands beside the program (the "
         "build "
         "folder, the portable archive), the contest folder \\fI参赛输入法\\fR and the key\\-time "
         "table are read and written beside the program. An installed program keeps its data in "
         "\\fIPREFIX/share/xuanshu\\fR; the contest folder is then "
         "\\fI$XDG_DATA_HOME/xuanshu/参赛输入法\\fR (by default "
         "\\fI~/.local/share/xuanshu/参赛输入法\\fR), and the key\\-time table and its index "
         "\\fI击键时间索引.TNX\\fR are read from \\fI$XDG_DATA_HOME/xuanshu\\fR when a copy of the "
         "table stands there, else from \\fIPREFIX/share/xuanshu\\fR. "
         "\\fBxuanshu\\-cli \\-\\-version\\fR says which layout is in use and where.\n"
      << ".SH ENVIRONMENT\n"
      << ".TP\n.B XDG_DATA_HOME\n"
      << "The folder of the user's data of an installed program (default \\fI~/.local/share\\fR).\n"
      << ".SH SEE ALSO\n"
      << ".BR xuanshu (1)\n";
}

// The options of a synopsis, each with the placeholder that follows it ("" for a flag).
std::vector<std::pair<std::string, std::string>> Options(const Block& block) {
  std::vector<std::pair<std::string, std::string>> options;
  std::istringstream words(Joined(block.synopsis));
  std::vector<std::string> tokens;
  for (std::string w; words >> w;) {
    std::string t;
    for (const char c : w) {
      if (c != '[' && c != ']') t += c;
    }
    if (!t.empty()) tokens.push_back(t);
  }
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    const std::string& t = tokens[i];
    if (t.size() < 2 || t[0] != '-') continue;
    std::string arg;
    if (i + 1 < tokens.size() && tokens[i + 1][0] != '-') arg = tokens[i + 1];
    // "--x|--y" are two flags.
    std::size_t start = 0;
    while (start <= t.size()) {
      const std::size_t bar = t.find('|', start);
      const std::string one = t.substr(start, bar == std::string::npos ? bar : bar - start);
      if (one.size() >= 2 && one[0] == '-') options.emplace_back(one, arg);
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
  }
  return options;
}

// Positional placeholders of a synopsis (the words after the verb that are not options or their
// arguments).
std::vector<std::string> Positionals(const Block& block) {
  std::vector<std::string> out;
  std::istringstream words(Joined(block.synopsis));
  std::string w;
  words >> w;  // the verb
  bool afterOption = false;
  while (words >> w) {
    const bool bracketed = w[0] == '[';
    std::string t;
    for (const char c : w) {
      if (c != '[' && c != ']') t += c;
    }
    if (t.empty()) continue;
    if (t[0] == '-') {
      afterOption = true;
      continue;
    }
    if (afterOption || bracketed) {
      afterOption = false;
      continue;
    }
    out.push_back(t);
  }
  return out;
}

// "gbk|utf-8|auto" → its words; "1..13" → 1 to 13. Nothing for a placeholder.
std::vector<std::string> Values(const std::string& arg) {
  std::vector<std::string> values;
  if (arg.find('|') == std::string::npos && arg.find("..") == std::string::npos) return values;
  std::size_t start = 0;
  while (start <= arg.size()) {
    const std::size_t bar = arg.find('|', start);
    const std::string one = arg.substr(start, bar == std::string::npos ? bar : bar - start);
    const std::size_t dots = one.find("..");
    int from = 0;
    int to = 0;
    if (dots != std::string::npos && std::sscanf(one.c_str(), "%d..%d", &from, &to) == 2 &&
        to - from < 100) {
      for (int v = from; v <= to; ++v)
        values.push_back(std::to_string(v));
    } else if (!one.empty()) {
      values.push_back(one);
    }
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return values;
}

std::string FormatNames() {
  std::string names;
  using xuanshu::formats::TableFormat;
  for (int i = 0; i < 256; ++i) {
    const auto format = static_cast<TableFormat>(i);
    const std::string_view name = xuanshu::formats::FormatName(format);
    const auto parsed = xuanshu::formats::ParseFormatName(name);
    if (!parsed || *parsed != format) continue;
    if (!names.empty()) names += ' ';
    names += name;
  }
  return names;
}

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// What completes the argument of an option, or a positional, by its placeholder.
std::string CompletionFor(const std::string& option, const std::string& placeholder) {
  if (option == "--format")
    return "COMPREPLY=($(compgen -W " + Quoted(FormatNames()) + " -- \"$cur\"))";
  const std::vector<std::string> values = Values(placeholder);
  if (!values.empty())
    return "COMPREPLY=($(compgen -W " + Quoted(Joined(values)) + " -- \"$cur\"))";
  if (placeholder == "DIR") return "_xuanshu_cli_dirs";
  if (!placeholder.empty() && placeholder[0] == 'E' &&
      (placeholder.size() == 1 || (placeholder[1] >= '0' && placeholder[1] <= '9'))) {
    return "_xuanshu_cli_entries; _xuanshu_cli_files";
  }
  if (placeholder == "F" || placeholder == "N" || placeholder == "...") return "";
  return "_xuanshu_cli_files";
}

void WriteBash(const Help& help, std::ostream& out) {
  out << R"(# bash completion of xuanshu-cli. Generated from the output of xuanshu-cli --help; do not edit.

# Entry names of the contest folder: the one under --folder DIR of the command line, else the one
# xuanshu-cli --version names.
_xuanshu_cli_entries() {
  local folder="" i
  for ((i = 1; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} == --folder ]]; then folder=${COMP_WORDS[i + 1]}/参赛输入法; fi
  done
  if [[ -z $folder ]]; then
    folder=$("${COMP_WORDS[0]}" --version 2>/dev/null | sed -n 's/^contest folder: //p')
  fi
  [[ -n $folder && -d $folder ]] || return 0
  local f name
  for f in "$folder"/*; do
    [[ -f $f ]] || continue
    name=${f##*/}
    [[ ${name,,} == *.txt ]] || continue
    name=${name:0:${#name}-4}
    [[ $name == "$cur"* ]] && COMPREPLY+=("$name")
  done
  return 0
}

_xuanshu_cli_files() {
  local IFS=$'\n'
  COMPREPLY+=($(compgen -f -- "$cur"))
  compopt -o filenames 2>/dev/null
  return 0
}

_xuanshu_cli_dirs() {
  local IFS=$'\n'
  COMPREPLY+=($(compgen -d -- "$cur"))
  compopt -o filenames 2>/dev/null
  return 0
}

_xuanshu_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  if ((COMP_CWORD == 1)); then
)";
  std::vector<std::string> verbs;
  std::vector<std::string> globals;
  for (const Section& section : help.sections) {
    for (const Block& block : section.blocks) {
      const std::string& first = block.synopsis.front();
      const std::string name = first.substr(0, first.find(' '));
      (name[0] == '-' ? globals : verbs).push_back(name);
    }
  }
  out << "    COMPREPLY=($(compgen -W " << Quoted(Joined(verbs) + " " + Joined(globals))
      << " -- \"$cur\"))\n"
      << "    return 0\n  fi\n"
      << "  case ${COMP_WORDS[1]} in\n";
  for (const Section& section : help.sections) {
    for (const Block& block : section.blocks) {
      const std::string& first = block.synopsis.front();
      const std::string name = first.substr(0, first.find(' '));
      if (name[0] == '-') continue;
      const auto options = Options(block);
      out << "    " << Quoted(name) << ")\n";
      out << "      case $prev in\n";
      std::set<std::string> seen;
      std::string optionWords;
      for (const auto& [option, arg] : options) {
        if (!seen.insert(option).second) continue;
        optionWords += (optionWords.empty() ? "" : " ") + option;
        if (arg.empty()) continue;
        out << "        " << Quoted(option) << ") " << CompletionFor(option, arg)
            << "; return 0 ;;\n";
      }
      out << "      esac\n";
      out << "      if [[ $cur == -* ]]; then\n"
          << "        COMPREPLY=($(compgen -W " << Quoted(optionWords) << " -- \"$cur\"))\n"
          << "        return 0\n      fi\n";
      const std::vector<std::string> positionals = Positionals(block);
      std::string positional = "_xuanshu_cli_files";
      for (const std::string& p : positionals) {
        if (p[0] == 'E' && p.size() <= 2) positional = "_xuanshu_cli_entries; _xuanshu_cli_files";
      }
      if (!positionals.empty()) out << "      " << positional << '\n';
      out << "      ;;\n";
    }
  }
  out << "  esac\n  return 0\n}\ncomplete -F _xuanshu_cli xuanshu-cli\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 3 || (args[0] != "man" && args[0] != "bash") ||
      (args[0] == "man" && args.size() != 4) || (args[0] == "bash" && args.size() != 3)) {
    std::cerr << "usage: cli_docs man HELP VERSION OUT | cli_docs bash HELP OUT\n";
    return 2;
  }
  std::ifstream in(args[1]);
  if (!in) {
    std::cerr << "cli_docs: cannot read " << args[1] << '\n';
    return 1;
  }
  const Help help = ParseHelp(in);
  if (help.sections.empty()) {
    std::cerr << "cli_docs: no sections in " << args[1] << '\n';
    return 1;
  }
  std::ostringstream text;
  if (args[0] == "man") {
    WriteMan(help, args[2], text);
  } else {
    WriteBash(help, text);
  }
  std::ofstream out(args.back(), std::ios::binary | std::ios::trunc);
  out << text.str();
  out.close();
  if (!out) {
    std::cerr << "cli_docs: cannot write " << args.back() << '\n';
    return 1;
  }
  return 0;
}
