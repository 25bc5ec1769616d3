// The HTML renderer: whatever the names of the entries hold (any bytes: file names may hold
// anything but "/"), the tournament report keeps its structure. Every name is rendered as text:
// the page has exactly the elements and attributes it has with plain names, every "&" opens an
// entity, and no quote stands bare outside the page's own style sheet.
//
// Input (at most 1 KB): a flag byte (bit 0: a word-aware tournament), then up to four names (GBK
// bytes) split at NUL bytes. The entries race fixed small tables over a fixed article.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "report/tournament_report.h"
#include "tournament/tournament.h"

namespace {

using xuanshu::GbkText;

// The shape of a page: each element's name and attribute names, in order, and what its text
// holds that could be markup. Fails the property check on any bare markup character.
struct Shape {
  std::vector<std::string> tags;
  bool operator==(const Shape&) const = default;
};

bool IsEntityAt(std::string_view html, std::size_t amp) {
  static const std::set<std::string_view> kNamed = {"&lt;", "&gt;", "&amp;", "&quot;", "&#39;"};
  for (const std::string_view entity : kNamed) {
    if (html.substr(amp, entity.size()) == entity) return true;
  }
  // A numeric reference: &#NNN;
  std::size_t i = amp + 1;
  if (i >= html.size() || html[i] != '#') return false;
  ++i;
  const std::size_t digits = i;
  while (i < html.size() && html[i] >= '0' && html[i] <= '9')
    ++i;
  return i > digits && i < html.size() && html[i] == ';';
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == ':' || c == '!' || c == '/';
}

// The name (of an element or attribute) that starts at `at`, empty when none does.
std::string_view NameAt(std::string_view html, std::size_t at) {
  std::size_t end = at;
  while (end < html.size() && IsNameChar(html[end]))
    ++end;
  return html.substr(at, end - at);
}

Shape ShapeOf(std::string_view html) {
  Shape shape;
  bool inStyle = false;
  std::size_t pos = 0;
  while (pos < html.size()) {
    const std::size_t open = html.find('<', pos);
    const std::string_view text =
        html.substr(pos, (open == std::string_view::npos ? html.size() : open) - pos);
    if (!inStyle) {
      for (std::size_t i = 0; i < text.size(); ++i) {
        FUZZ_CHECK(text[i] != '>' && text[i] != '"' && text[i] != '\'');
        if (text[i] == '&') FUZZ_CHECK(IsEntityAt(text, i));
      }
    }
    if (open == std::string_view::npos) break;
    // A tag: <name attr="value" …> with values quoted by '"' and free of '<', '"' and bare '&'.
    std::size_t i = open + 1;
    std::string tag(NameAt(html, i));
    i += tag.size();
    FUZZ_CHECK(!tag.empty());
    if (tag == "!--") {
      const std::size_t end = html.find("-->", i);
      FUZZ_CHECK(end != std::string_view::npos);
      pos = end + 3;
      continue;
    }
    for (;;) {
      while (i < html.size() && html[i] == ' ')
        ++i;
      FUZZ_CHECK(i < html.size());
      if (html[i] == '>') break;
      if (html[i] == '/' && i + 1 < html.size() && html[i + 1] == '>') {
        ++i;
        break;
      }
      const std::string_view attribute = NameAt(html, i);
      i += attribute.size();
      FUZZ_CHECK(!attribute.empty());
      tag += ' ';
      tag += attribute;
      if (i < html.size() && html[i] == '=') {
        FUZZ_CHECK(i + 1 < html.size() && html[i + 1] == '"');
        const std::size_t end = html.find('"', i + 2);
        FUZZ_CHECK(end != std::string_view::npos);
        const std::string_view value = html.substr(i + 2, end - i - 2);
        FUZZ_CHECK(value.find('<') == std::string_view::npos);
        for (std::size_t k = 0; k < value.size(); ++k) {
          if (value[k] == '&') FUZZ_CHECK(IsEntityAt(value, k));
        }
        i = end + 1;
      }
    }
    std::string name = tag.substr(0, tag.find(' '));
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (name == "style") inStyle = true;
    if (name == "/style") inStyle = false;
    shape.tags.push_back(std::move(tag));
    pos = i + 1;
  }
  return shape;
}

const std::vector<GbkText>& Tables() {
  static const std::vector<GbkText> tables = {
      xuanshu::Utf8ToGbk("我w 他t 的d 们m ").text,
      xuanshu::Utf8ToGbk("我wo 他ta 的de ").text,
      xuanshu::Utf8ToGbk("我w1 他t2 们mn ").text,
      xuanshu::Utf8ToGbk("我w 他tt 的ddd 们mmmm ").text,
  };
  return tables;
}

std::string Render(const std::vector<GbkText>& names, bool words) {
  std::vector<xuanshu::RaceEntry> entries;
  for (std::size_t i = 0; i < names.size(); ++i)
    entries.emplace_back(names[i], Tables()[i % Tables().size()]);
  xuanshu::TournamentOptions options;
  options.rateIndex = 13;
  options.words = words;
  // Read once for the process, as a caller running many tournaments would.
  static const xuanshu::KeyTimeTable keyTimes = xuanshu::OpenKeyTimeTable(XUANSHU_DATA_DIR);
  options.keyTimes = &keyTimes;
  const xuanshu::TournamentResult result =
      xuanshu::RunTournament(entries, xuanshu::Utf8ToGbk("我他的们。我他\r\nab").text, options);
  FUZZ_CHECK(result.refusal.empty());
  return xuanshu::BuildTournamentHtml(result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 1024) return 0;
  const bool words = (data[0] & 1) != 0;
  std::vector<GbkText> names;
  for (const std::string_view name : xuanshu::fuzz::SplitInput(data + 1, size - 1, 4)) {
    bool seen = false;
    for (const GbkText& earlier : names)
      seen = seen || earlier == name;
    if (!seen) names.emplace_back(name);
  }
  if (names.size() < 2) return 0;
  // Plain names, in the same order of rank: the tie-break by name keeps the order of the input.
  std::vector<GbkText> plain;
  std::map<GbkText, std::size_t> rank;
  for (const GbkText& name : names)
    rank.emplace(name, 0);
  std::size_t next = 0;
  for (auto& [name, index] : rank)
    index = next++;
  for (const GbkText& name : names)
    plain.push_back("n" + std::to_string(rank[name]));
  // The plain page depends only on the names' order of rank and the flag: worked out once each.
  static std::map<std::pair<std::vector<GbkText>, bool>, Shape> plainShapes;
  auto [at, added] = plainShapes.try_emplace({plain, words});
  if (added) at->second = ShapeOf(Render(plain, words));
  FUZZ_CHECK(ShapeOf(Render(names, words)) == at->second);
  return 0;
}
