// The built-in frequency ranking of the 6763 GB2312 hanzi and the lookup of a character's rank.
#pragma once

#include <optional>
#include <string_view>

namespace xuanshu {

// The ranking in its stored form: GBK text, one row per character, most frequent first; a row is
// the two-byte character, one space and its rank (1 to 6763); rows are separated by CR LF, with
// no line break after the last row.
std::string_view FrequencyRankTable();

// The rank of a whole two-byte character, or nothing when the ranking does not hold it (a
// full-width punctuation mark, a hanzi outside GB2312, anything that is not two bytes).
std::optional<int> LookupRank(std::string_view character);

}  // namespace xuanshu
