#include "jy/scene/SubChannel.h"

#include "jy/base/Fatal.h"
#include "jy/io/InputStream.h"

namespace Jy {

namespace {

thread_local int subChannelDepth = 0;

struct DepthGuard {
  DepthGuard() {
    if (subChannelDepth >= kMaxSubChannelDepth) JY_FATAL("animation channel records nested too deeply");
    ++subChannelDepth;
  }
  ~DepthGuard() { --subChannelDepth; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;
};

}  // namespace

void freadSubChannel(InputStream& stream, const TypeInfo& family,
                     SharedPointer<AnimationChannel_float>& into) {
  const unsigned int id = TypeInfo::fread_storedId(stream);
  if (id == 0) {
    into = nullptr;
    return;
  }
  const TypeInfo* entry = nullptr;
  if (family.eresolveStored(id, entry) != TypeInfo::StoredId::found || entry == nullptr)
    JY_FATAL("animation sub-channel of an unknown kind");
  const auto* creator = entry->creator<AnimationChannel_creator>();
  if (creator == nullptr) JY_FATAL("animation sub-channel of an unknown kind");
  DepthGuard depth;
  // Every entry under the channel family makes a channel of that family.
  into = static_cast<AnimationChannel_float*>(creator->create(stream));
}

}  // namespace Jy
