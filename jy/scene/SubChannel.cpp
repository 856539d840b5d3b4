#include "jy/scene/SubChannel.h"

#include "jy/io/InputStream.h"

namespace Jy {

namespace {

thread_local int subChannelDepth = 0;

// Holds one level of nesting while it lives.
struct DepthGuard {
  DepthGuard() { ++subChannelDepth; }
  ~DepthGuard() { --subChannelDepth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

}  // namespace

bool readSubChannel(InputStream& stream, const TypeInfo& family,
                    SharedPointer<AnimationChannel_float>& into) {
  into = nullptr;
  std::uint32_t id = 0;
  if (stream.read_(&id, 4) != 4) return false;
  if (id == 0) return true;
  const TypeInfo* entry = nullptr;
  if (family.eresolveStored(id, entry) != TypeInfo::StoredId::found || entry == nullptr) return false;
  const auto* creator = entry->creator<AnimationChannel_creator>();
  if (creator == nullptr || subChannelDepth >= kMaxSubChannelDepth) return false;
  DepthGuard depth;
  // Every entry under the channel family makes a channel of that family.
  into = static_cast<AnimationChannel_float*>(creator->create(stream));
  return into != nullptr;
}

}  // namespace Jy
