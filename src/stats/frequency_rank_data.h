// The generated ranking text behind FrequencyRankTable (see tools/make_frequency_table.py).
#pragma once

#include <string_view>

namespace xuanshu {

// The stored rows, exactly as generated.
std::string_view FrequencyRankData();

}  // namespace xuanshu
