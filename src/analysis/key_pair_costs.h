// The key-time equivalents of key pairs, read once from the program's key-time table and looked
// up as the combined-speed report looks them up ("later key first"), capitals read as small
// letters.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "analysis/keyboard_model.h"
#include "stats/key_time_table.h"

namespace xuanshu {

// Why the equivalents are refused when their sum passes what 64 bits hold (UTF-8).
inline constexpr const char* kEquivalentSumTooLarge = "击键组合的当量之和超出计数范围";

class KeyPairCosts {
 public:
  // Reads the table of `keytimeFolder`.
  explicit KeyPairCosts(const std::filesystem::path& keytimeFolder);
  // Reads a table the caller opened (its error() the status of its Open).
  explicit KeyPairCosts(const KeyTimeTable& table);
  bool available() const { return available_; }
  // Why the table cannot be used (UTF-8); empty when it can.
  const std::string& problem() const { return problem_; }
  // The equivalent of the transition first → next in millionths; nothing when the table lacks it.
  std::optional<std::int64_t> Cost(unsigned char first, unsigned char next) const {
    const std::size_t pair = std::size_t{KeyByte(next)} << 8 | KeyByte(first);
    if (!found_[pair]) return std::nullopt;
    return values_[pair];
  }

 private:
  bool available_ = false;
  std::string problem_;
  std::vector<bool> found_;
  std::vector<std::int64_t> values_;
};

}  // namespace xuanshu
