#include "online/ScoreboardViewer.h"

cZaruvidScoreboardViewer::cZaruvidScoreboardViewer(std::int32_t pageSize)
    : cZaruvidScoreboardViewerBase(kProcessName), mPageSize(pageSize) {}

void cZaruvidScoreboardViewer::SetScoreboardID(std::int32_t board) {
  Reset();
  mScoreboardId = board;
}

void cZaruvidScoreboardViewer::Reset() {
  mCache = nullptr;
  mUserRank = -1;
  mFirstRank = 1;
  mScoreboardSize = 0;
  mLoading = false;
  ++mVersion;
}

void cZaruvidScoreboardViewer::Deliver(const PlatformLib::PPtr<PlatformLib::ScoreboardCache>& cache,
                                       std::int32_t firstRank, std::int32_t boardSize,
                                       std::int32_t userRank) {
  mCache = cache;
  mFirstRank = firstRank;
  mScoreboardSize = boardSize;
  mUserRank = userRank;
  mLoading = false;
  ++mVersion;
}

const PlatformLib::ScoreboardEntry* cZaruvidScoreboardViewer::GetEntry(std::int32_t rank) const {
  if (mCache.IsNull()) return nullptr;
  // In 64 bits: any rank may be asked.
  const std::int64_t position = static_cast<std::int64_t>(rank) - mFirstRank;
  if (position < 0 || position >= mCache->GetCount()) return nullptr;
  return mCache->GetEntry(static_cast<std::int32_t>(position));
}
