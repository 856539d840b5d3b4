// Replies of the scoreboard service: query rows (as one reply or as
// several that add up) into the cache the screens show, and the friends
// the server knows. Every row keeps its limits; nothing is read past the
// reply.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz/support/FuzzGuard.h"
#include "online/ScoreboardCache.h"
#include "online/ScoreboardTransactions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  JyFuzz::guard([&] {
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    const auto n = static_cast<std::int32_t>(bytes.size());
    if ((data[0] & 1) == 0) {
      std::vector<std::unique_ptr<PlatformLib::GSSBQueryEntry>> entries;
      bool hasTrailer = false;
      std::uint32_t trailer = 0;
      // The same bytes as one reply or as two MoreData replies.
      const std::int32_t split = (data[0] & 2) != 0 ? n / 2 : n;
      PlatformLib::ReadBuffer first = PlatformLib::ReadBuffer::Attach(bytes.data(), split);
      PlatformLib::GSScoreboardQueryTransaction::ReadEntries(first, entries, hasTrailer, trailer);
      if (first.GetPosition() > split) std::abort();
      PlatformLib::ReadBuffer second = PlatformLib::ReadBuffer::Attach(bytes.data() + split, n - split);
      PlatformLib::GSScoreboardQueryTransaction::ReadEntries(second, entries, hasTrailer, trailer);
      if (entries.size() > 255) std::abort();
      for (const auto& entry : entries) {
        if (entry->nameLength < 0 || entry->nameLength > 64 || entry->dataLength < 0 ||
            entry->dataLength > 64)
          std::abort();
      }
      PlatformLib::PPtr<PlatformLib::ScoreboardCache> cache(new PlatformLib::ScoreboardCache(0, 0));
      cache->Read(entries);
      if (cache->GetCount() > PlatformLib::ScoreboardCache::kMaxEntries) std::abort();
      for (std::int32_t i = 0; i < cache->GetCount(); ++i) {
        if (cache->GetEntry(i)->name.length > PlatformLib::ScoreboardEntry::kMaxNameBytes) std::abort();
      }
    } else {
      std::vector<PlatformLib::GSFriendID> ids;
      PlatformLib::ReadBuffer reply = PlatformLib::ReadBuffer::Attach(bytes.data(), n);
      PlatformLib::GSUpdateFriendsTransaction::ReadFriendIDs(reply, ids);
      if (reply.GetPosition() > n || ids.size() * 10 > bytes.size()) std::abort();
    }
  });
  return 0;
}
