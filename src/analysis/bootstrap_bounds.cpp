/*
 * Counts an article's blocks and checks a planned resampling against both header bounds, draws
 * (replicates × blocks) and held sums (replicates × races), before any replicate is drawn.
 */
#include "analysis/bootstrap_bounds.h"

namespace xuanshu {

std::int64_t BlockCountOf(std::int64_t articleChars, std::int64_t block) {
  if (articleChars <= 0 || block <= 0) return 0;
  // Rounds up so the short last block counts: 250 characters at block 100 give 2 + 1 = 3.
  return articleChars / block + (articleChars % block != 0 ? 1 : 0);
}

std::string BootstrapBoundsProblem(const BootstrapSettings& settings, std::int64_t articleChars,
                                   std::int64_t races) {
  const std::int64_t replicates = settings.replicates;
  const std::int64_t blocks = BlockCountOf(articleChars, settings.block);
  // With nothing to draw there is nothing to refuse.
  if (replicates <= 0 || blocks == 0) return {};
  // Compared by division: the products may pass 64 bits.
  if (blocks > kMaxBootstrapDraws / replicates) {
    // At 2000 replicates the bound is 5,000,000 blocks, so 5,000,001 are refused.
    return "--replicates " + std::to_string(replicates) + " over " + std::to_string(blocks) +
           " blocks of --block " + std::to_string(settings.block) +
           " passes the bound of the resampling: replicates x blocks at most " +
           std::to_string(kMaxBootstrapDraws);
  }
  // A race count of zero or less skips the sums check.
  if (races > 0 && races > kMaxReplicateSums / replicates) {
    return "--replicates " + std::to_string(replicates) + " for " + std::to_string(races) +
           " races passes the bound of the resampling: replicates x races at most " +
           std::to_string(kMaxReplicateSums);
  }
  return {};
}

}  // namespace xuanshu
