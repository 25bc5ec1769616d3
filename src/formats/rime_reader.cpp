// Rime NAME.dict.yaml: a YAML header between "---" and "...", then entries of TAB-separated
// fields in the order the header's `columns` gives; `import_tables` names sibling dictionaries
// whose entries follow.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <set>
#include <vector>

#include "formats/readers.h"
#include "formats/text_decode.h"
#include "platform/files.h"

namespace xuanshu::formats {
namespace {

constexpr int kMaxImportDepth = kRimeImportDepth;
constexpr std::string_view kDictSuffix = ".dict.yaml";

struct RimeHeader {
  bool sortOriginal = false;
  std::vector<std::string> columns;
  std::vector<std::string> importTables;
};

// A YAML scalar without its comment, blanks and quotes.
std::string Scalar(std::string_view value) {
  value = TrimBlanks(value);
  if (!value.empty() && (value.front() == '"' || value.front() == '\'')) {
    const char quote = value.front();
    const std::size_t end = value.find(quote, 1);
    return std::string(value.substr(1, end == std::string_view::npos ? end : end - 1));
  }
  const std::size_t hash = value.find(" #");
  if (hash != std::string_view::npos) value = value.substr(0, hash);
  return std::string(TrimBlanks(value));
}

// "[a, b]" → {a, b}.
std::vector<std::string> FlowList(std::string_view value) {
  std::vector<std::string> items;
  value = TrimBlanks(value);
  if (value.size() < 2 || value.front() != '[') return items;
  const std::size_t close = value.find(']');
  value = value.substr(1, (close == std::string_view::npos ? value.size() : close) - 1);
  while (!value.empty()) {
    const std::size_t comma = value.find(',');
    const std::string item = Scalar(value.substr(0, comma));
    if (!item.empty()) items.push_back(item);
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return items;
}

// Reads the header lines; `body` receives the text after the line "...". False without "...".
bool ReadHeader(std::string_view text, RimeHeader& header, std::string_view& body) {
  bool started = false;
  bool ended = false;
  std::string key;
  std::size_t bodyStart = text.size();
  ForEachLine(text, [&](std::string_view line) {
    if (ended) return;
    const std::size_t offset = static_cast<std::size_t>(line.data() - text.data());
    const std::string_view trimmed = TrimBlanks(line);
    if (!started) {
      if (line == "---" || line.starts_with("--- ")) started = true;
      return;
    }
    if (line == "..." || line.starts_with("... ")) {
      ended = true;
      bodyStart = offset + line.size();
      return;
    }
    if (trimmed.empty() || trimmed.front() == '#') return;
    if (!IsBlank(line.front()) && line.front() != '-') {
      const std::size_t colon = line.find(':');
      if (colon == std::string_view::npos) return;
      key = std::string(TrimBlanks(line.substr(0, colon)));
      const std::string_view value = TrimBlanks(line.substr(colon + 1));
      if (key == "sort") header.sortOriginal = Scalar(value) == "original";
      if (key == "columns" && !value.empty()) header.columns = FlowList(value);
      if (key == "import_tables" && !value.empty()) header.importTables = FlowList(value);
      return;
    }
    if (trimmed.front() == '-' && (trimmed.size() == 1 || IsBlank(trimmed[1]))) {
      const std::string item = Scalar(trimmed.substr(1));
      if (key == "columns") header.columns.push_back(item);
      if (key == "import_tables") header.importTables.push_back(item);
    }
  });
  if (!ended) return false;
  body = text.substr(bodyStart);
  return true;
}

double ParseWeight(std::string_view field) {
  field = TrimBlanks(field);
  if (!field.empty() && field.back() == '%') field.remove_suffix(1);
  if (field.empty()) return 0;
  long long whole = 0;
  const auto [wholeEnd, ec] = std::from_chars(field.data(), field.data() + field.size(), whole);
  if (ec == std::errc() && wholeEnd == field.data() + field.size())
    return static_cast<double>(whole);
  const std::string number(field);
  char* end = nullptr;
  const double value = std::strtod(number.c_str(), &end);
  return end == number.c_str() + number.size() ? value : 0;
}

// An import_tables name stays within the folder: no separator, not "." or "..".
bool StaysInFolder(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// The main dictionary, then every dictionary its import_tables reach, breadth first: a file is
// read once, at the smallest depth it is reached at, and the files within kMaxImportDepth of the
// main one are all read. An import must stay in the main file's folder, also through a link.
class RimeReader {
 public:
  explicit RimeReader(ReadContext& ctx) : ctx_(ctx) {}

  bool sortOriginal = false;
  std::size_t cut = 0;  // distinct imports not read because they lie deeper than the limit

  void Read(std::string_view mainText) {
    std::error_code ec;
    if (!ctx_.folder.empty()) {
      folder_ = std::filesystem::canonical(ctx_.folder, ec);
      if (ec) folder_ = ctx_.folder;
      if (!ctx_.file.empty()) {
        const std::filesystem::path self = std::filesystem::canonical(ctx_.file, ec);
        if (!ec) seen_.insert(self);
      }
    }
    std::vector<Pending> queue;
    ReadFile(mainText, {}, 0, queue);
    std::set<std::string> cutNames;
    for (std::size_t next = 0; next < queue.size() && ctx_.error == ImportError::kNone; ++next) {
      const Pending item = queue[next];
      const std::string file = item.name + std::string(kDictSuffix);
      const std::filesystem::path path = ctx_.folder / file;
      if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) {
        // A FIFO or a device is never opened (it could block); a folder cannot be a dictionary.
        return ctx_.Fail(ImportError::kRimeImportNotRegular, item.name);
      }
      if (!std::filesystem::is_regular_file(path, ec)) {
        if (item.depth <= kMaxImportDepth)
          return ctx_.Fail(ImportError::kRimeImportMissing, item.name);
        cutNames.insert(item.name);
        continue;
      }
      const std::filesystem::path target = std::filesystem::canonical(path, ec);
      if (ec) return ctx_.Fail(ImportError::kRimeImportMissing, item.name);
      if (!Inside(target)) return ctx_.Fail(ImportError::kRimeImportRefused, item.name);
      if (!seen_.insert(target).second) continue;
      if (item.depth > kMaxImportDepth) {
        cutNames.insert(item.name);
        continue;
      }
      ReadFailure failure = ReadFailure::kNone;
      std::optional<std::string> bytes = TryReadRegularFile(path, &failure);
      if (failure == ReadFailure::kNotRegular)
        return ctx_.Fail(ImportError::kRimeImportNotRegular, item.name);
      if (!bytes) return ctx_.Fail(ImportError::kRimeImportUnreadable, item.name);
      const std::string_view kept = ctx_.list.Keep(std::move(*bytes));
      std::optional<DecodedText> decoded = DecodeTableText(kept, ctx_.encoding);
      if (!decoded) return ctx_.Fail(ImportError::kNotText, file);
      ReadFile(
          decoded->isConverted ? ctx_.list.Keep(std::move(decoded->converted)) : decoded->input,
          file, item.depth, queue);
    }
    cut = cutNames.size();
  }

 private:
  struct Pending {
    std::string name;
    int depth;
  };

  // Reads one dictionary and queues its imports at the next depth. `file` names an imported
  // file in its errors; it is empty for the main one.
  void ReadFile(std::string_view text, const std::string& file, int depth,
                std::vector<Pending>& queue) {
    RimeHeader header;
    std::string_view body;
    if (!ReadHeader(text, header, body)) return ctx_.Fail(ImportError::kRimeNoHeaderEnd, file);
    if (depth == 0) sortOriginal = header.sortOriginal;
    ReadEntries(body, header);
    for (const std::string& name : header.importTables) {
      if (ctx_.folder.empty()) return ctx_.Fail(ImportError::kRimeImportPasted, name);
      if (!StaysInFolder(name)) return ctx_.Fail(ImportError::kRimeImportRefused, name);
      if (queued_.insert(name).second) queue.push_back(Pending{name, depth + 1});
    }
  }

  // Whether the canonical `target` lies in the main file's folder or below it.
  bool Inside(const std::filesystem::path& target) const {
    const std::filesystem::path relative = target.lexically_relative(folder_);
    return !relative.empty() && *relative.begin() != "..";
  }

  void ReadEntries(std::string_view body, const RimeHeader& header) {
    std::size_t textColumn = 0, codeColumn = 1, weightColumn = 2;
    constexpr std::size_t kAbsent = SIZE_MAX;
    if (!header.columns.empty()) {
      textColumn = codeColumn = weightColumn = kAbsent;
      for (std::size_t i = 0; i < header.columns.size(); ++i) {
        if (header.columns[i] == "text") textColumn = i;
        if (header.columns[i] == "code") codeColumn = i;
        if (header.columns[i] == "weight") weightColumn = i;
      }
    }
    std::size_t needed = 0;
    for (const std::size_t column : {textColumn, codeColumn, weightColumn}) {
      if (column != kAbsent) needed = std::max(needed, column + 1);
    }
    bool comments = true;
    std::string_view fields[8];
    if (needed > std::size(fields)) needed = std::size(fields);
    if (needed == 0) needed = 1;
    ForEachLine(body, [&](std::string_view line) {
      if (TrimBlanks(line).empty()) return;
      if (comments && line.front() == '#') {
        if (TrimBlanks(line) == "# no comment") comments = false;
        return;
      }
      // Fields up to the last one used; lines are short, so a plain walk beats a search per
      // field.
      std::size_t count = 0;
      std::size_t start = 0;
      for (std::size_t i = 0; i < line.size() && count + 1 < needed; ++i) {
        if (line[i] != '\t') continue;
        fields[count++] = line.substr(start, i - start);
        start = i + 1;
      }
      if (count + 1 <= needed) {
        const std::size_t tab = line.find('\t', start);
        fields[count++] = line.substr(start, tab == std::string_view::npos ? tab : tab - start);
      }
      const auto field = [&](std::size_t i) { return i < count ? fields[i] : std::string_view(); };
      const std::string_view text = field(textColumn);
      const std::string_view code = field(codeColumn);
      if (text.empty() || code.empty()) {
        ctx_.skipped.Add(SkipReason::kNoCode);
        return;
      }
      ctx_.list.Add(text, code, ParseWeight(field(weightColumn)));
    });
  }

  ReadContext& ctx_;
  std::filesystem::path folder_;
  std::set<std::filesystem::path> seen_;  // canonical paths of the files read or cut
  std::set<std::string> queued_;          // names queued once
};

}  // namespace

bool LooksLikeRime(std::string_view utf8) {
  bool dashes = false;
  bool name = false;
  ForEachLineWhile(utf8, [&](std::string_view line) {
    if (!dashes) {
      dashes = line == "---" || line.starts_with("--- ");
      return true;
    }
    if (line.starts_with("name:")) name = true;
    return !name && line != "..." && !line.starts_with("... ");
  });
  return dashes && name;
}

void ReadRime(std::string_view text, ReadContext& ctx) {
  RimeReader reader(ctx);
  reader.Read(text);
  ctx.rank = !reader.sortOriginal;
  ctx.importsCut = reader.cut;
}

}  // namespace xuanshu::formats
