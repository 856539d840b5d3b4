/*
 * Records, for each resource, which of up to kMaxContexts contexts it has been uploaded to, one
 * mask byte per resource at the same index. upload and removeFrom walk every resource–context pair
 * in order and stop once the time budget is spent. Each pair's bit already shows whether it is
 * done, so the next call picks up where the last one stopped.
 */
#include "jy/load/UploadRepository.h"

#include "jy/base/Fatal.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/GraphicsResource.h"

namespace Jy {

void UploadRepository::add(GraphicsResource& resource) {
  resources.add(&resource);
  masks.add(std::uint8_t{0});
}

void UploadRepository::addContext(GraphicsContext& context) {
  // contextCount also picks the context's bit, so it has to stay below the eight bits of a mask
  // byte.
  if (contextCount >= kMaxContexts) JY_FATAL("too many graphics contexts");
  contexts[contextCount++] = &context;
}

namespace {

bool overBudget(const BigTime& start, SmallTime budget) {
  // A negative budget never runs out. The time is checked only after a pair is handled, so each
  // call handles at least one pair if any is left.
  if (budget.value < 0) return false;
  return BigTime::uptime() - start > budget.toBigTime();
}

}  // namespace

bool UploadRepository::upload(SmallTime budget, bool flag) {
  const BigTime start = BigTime::uptime();
  for (std::int32_t i = 0; i < resources.count; ++i) {
    for (std::int32_t j = 0; j < contextCount; ++j) {
      const auto bit = static_cast<std::uint8_t>(1u << j);
      if ((masks[i] & bit) != 0) continue;
      // The bit is set before the upload, so a pair whose upload used up the budget is not tried
      // again on the next call.
      masks[i] = static_cast<std::uint8_t>(masks[i] | bit);
      resources[i]->upload(*contexts[j], flag);
      if (overBudget(start, budget)) return false;
    }
  }
  return true;
}

std::int32_t UploadRepository::uploadedCount() const {
  // With three contexts all is 0b111. With no contexts it is 0, and every resource counts as
  // uploaded.
  const auto all = static_cast<std::uint8_t>((1u << contextCount) - 1u);
  std::int32_t uploaded = 0;
  for (std::int32_t i = 0; i < resources.count; ++i) uploaded += (masks[i] & all) == all ? 1 : 0;
  return uploaded;
}

bool UploadRepository::removeFrom(SmallTime budget) {
  const BigTime start = BigTime::uptime();
  for (std::int32_t i = 0; i < resources.count; ++i) {
    for (std::int32_t j = 0; j < contextCount; ++j) {
      const auto bit = static_cast<std::uint8_t>(1u << j);
      if ((masks[i] & bit) == 0) continue;
      masks[i] = static_cast<std::uint8_t>(masks[i] & ~bit);
      resources[i]->removeFrom(*contexts[j]);
      if (overBudget(start, budget)) return false;
    }
  }
  return true;
}

void UploadRepository::swap(UploadRepository& other) {
  // All kMaxContexts pointers are exchanged, not just the ones in use, so each side keeps its full
  // array.
  for (std::int32_t j = 0; j < kMaxContexts; ++j) Jy::swap(contexts[j], other.contexts[j]);
  Jy::swap(contextCount, other.contextCount);
  Jy::swap(resources, other.resources);
  Jy::swap(masks, other.masks);
}

void UploadRepository::removeAllResources() {
  resources.removeAll();
  masks.removeAll();
}

}  // namespace Jy
