#include "jy/scene/Animation.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "jy/base/Fatal.h"
#include "jy/io/EngineFileHeader.h"
#include "jy/io/InputStream.h"
#include "jy/scene/Animatable.h"

namespace Jy::Fp {

namespace {

// The fewest bytes a clip and a node take in the file: a count promising
// more than the data left cannot be right.
constexpr std::int64_t minClipBytes = 1 + 4 + 4;
constexpr std::int64_t minNodeBytes = 4 + 4 + 4;

// A u32 count of records of at least minBytes each, checked against the data
// left; a count the stream cannot hold takes the stream's error path.
std::int32_t freadCount(InputStream& stream, std::int64_t minBytes) {
  const std::uint32_t n = stream.fread_u32();
  if (n > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
      !stream.mayHold_(std::int64_t{n} * minBytes)) {
    stream.failRead_();
  }
  return static_cast<std::int32_t>(n);
}

// Skips a u32-prefixed run of bytes that the engine does not use.
void skipPrefixedBytes(InputStream& stream) {
  const std::uint32_t n = stream.fread_u32();
  if (!stream.mayHold_(n)) stream.failRead_();
  unsigned char scratch[256];
  for (std::uint32_t left = n; left > 0;) {
    const std::int32_t part = static_cast<std::int32_t>(left < sizeof(scratch) ? left : sizeof(scratch));
    stream.fread_(scratch, part);
    left -= static_cast<std::uint32_t>(part);
  }
}

// Fields read without reporting a short read keep 0.
float readFloatQuietly(InputStream& stream) {
  float v = 0.0f;
  if (!stream.read_float(v)) v = 0.0f;
  return v;
}

}  // namespace

// ---------------------------------------------------------------- Animation

Animation::~Animation() { destroy(); }

bool Animation::loadableLoad(const PureString&, InputStream& stream, LoadEvents* events) {
  EngineFileHeader::freadExpecting(stream, EngineFileHeader::kindAnimation);
  load(stream, events);
  return true;
}

void Animation::load(InputStream& stream, LoadEvents*) {
  const std::uint32_t version = stream.fread_u32();
  (void)stream.fread_u32();  // reserved
  length = readFloatQuietly(stream);
  rate = version >= 7 ? stream.fread_float() : 1.0f;
  const std::uint32_t flags = stream.fread_u32();
  loop = (flags & 1u) != 0 ? 1 : 0;
  if ((flags & 2u) != 0) {
    // The exporter's block: nothing in it is used.
    for (int i = 0; i < 4; ++i) (void)stream.fread_u32();
    skipPrefixedBytes(stream);
    skipPrefixedBytes(stream);
    for (int i = 0; i < 3; ++i) (void)stream.fread_u32();
  }

  const std::int32_t clipCount = freadCount(stream, minClipBytes);
  clips.resize(clipCount);
  // Nothing half-read may look like a clip.
  for (std::int32_t i = 0; i < clipCount; ++i) clips.items[i] = Clip{};
  for (std::int32_t i = 0; i < clipCount; ++i) {
    Clip& clip = clips.items[i];
    const std::uint8_t nameLength = stream.fread_u8();
    // The name field holds maxClipName bytes; a longer name is a broken file.
    if (nameLength > maxClipName) stream.failRead_();
    clip.nameLength = nameLength;
    stream.fread_(clip.name, nameLength);
    clip.start = readFloatQuietly(stream);
    clip.end = readFloatQuietly(stream);
  }

  const std::int32_t nodeCount = freadCount(stream, minNodeBytes);
  nodes.resize(nodeCount);
  for (std::int32_t i = 0; i < nodeCount; ++i) {
    Node& node = nodes.items[i];
    node.target = static_cast<std::int32_t>(stream.fread_u32());
    if (node.target >= Animatable::maxIndexTarget) {
      stream.fread_1ln(node.name);
    } else {
      node.name.set(nullptr, 0);
    }
    node.slot = stream.fread_s32();
    node.channel = nullptr;
    node.channel = AnimationChannel_float::createStored(stream);
  }
}

void Animation::loadableDestroy() {
  destroy();
  loadableName.set(nullptr, 0);
}

void Animation::destroy() {
  clips.destroy();
  nodes.destroy();
}

std::int32_t Animation::findClipIndexByName(const PureString& name) const {
  if (name.isNull()) return -1;
  for (std::int32_t i = 0; i < clips.count; ++i) {
    const Clip& clip = clips.items[i];
    if (clip.nameLength == name.length &&
        std::memcmp(clip.name, name.data, static_cast<std::size_t>(name.length)) == 0)
      return i;
  }
  return -1;
}

std::int32_t Animation::clipIndexByName(const PureString& name) const {
  const std::int32_t index = findClipIndexByName(name);
  if (index < 0) JY_FATAL("animation has no clip of that name");
  return index;
}

// ---------------------------------------------------------------- AnimationInstance

void AnimationInstance::add(Animatable* animatable, int slot, AnimationChannel_float* channel) {
  Node& node = nodes.add();
  node.animatable = animatable;
  node.slot = slot;
  node.channel = channel;
}

void AnimationInstance::reserveFor(std::int32_t n) {
  const std::int64_t wanted = std::int64_t{nodes.count} + n;
  if (wanted > std::numeric_limits<std::int32_t>::max()) JY_FATAL("too many animation bindings");
  nodes.reserve(static_cast<std::int32_t>(wanted));
}

void AnimationInstance::releaseBindings() { nodes.destroy(); }

// ---------------------------------------------------------------- AnimationState

namespace {

// The sum of a size over all bindings, which fits the buffer's s32 size.
template <class SizeOf>
std::int32_t sumOverBindings(const AnimationInstance& instance, SizeOf sizeOf) {
  std::int64_t sum = 0;
  for (std::int32_t i = 0; i < instance.nodes.count; ++i) sum += sizeOf(*instance.nodes.items[i].channel);
  if (sum > std::numeric_limits<std::int32_t>::max()) JY_FATAL("animation buffer too large");
  return static_cast<std::int32_t>(sum);
}

// A zeroed buffer of the size, kept when the size is unchanged.
void sizeBuffer(std::unique_ptr<std::uint8_t[]>& buffer, std::int32_t& size, std::int32_t wanted) {
  if (wanted == size && (buffer || wanted == 0)) return;
  buffer.reset(wanted > 0 ? new std::uint8_t[static_cast<std::size_t>(wanted)]() : nullptr);
  size = wanted;
}

}  // namespace

void AnimationState::initialize(const AnimationInstance& instance) {
  m_instance = &instance;
  m_bindingCount = instance.nodes.count;
  sizeBuffer(m_buffer, m_bufferSize,
             sumOverBindings(instance, [](const AnimationChannel_float& c) { return c.stateSize(); }));
}

void AnimationState::checkBound() const {
  if (m_instance == nullptr) JY_FATAL("animation state used before initialize");
  // The buffer was sized for these bindings.
  if (m_instance->nodes.count != m_bindingCount)
    JY_FATAL("animation state not initialised for these bindings");
}

void AnimationState::set(float t) {
  checkBound();
  const float channelTime = m_instance->rate * t;
  Pointer state(m_buffer.get());
  for (std::int32_t i = 0; i < m_instance->nodes.count; ++i) {
    m_instance->nodes.items[i].channel->getState(channelTime, state);
  }
}

void AnimationState::setInterpolated(float w, const AnimationState& a, const AnimationState& b) {
  checkBound();
  if (a.m_instance != m_instance || b.m_instance != m_instance || a.m_bufferSize != m_bufferSize ||
      b.m_bufferSize != m_bufferSize) {
    JY_FATAL("interpolating animation states of different instances");
  }
  Pointer out(m_buffer.get());
  ConstPointer pa(a.m_buffer.get());
  ConstPointer pb(b.m_buffer.get());
  for (std::int32_t i = 0; i < m_instance->nodes.count; ++i) {
    m_instance->nodes.items[i].channel->interpolateState(out, w, pa, pb);
  }
}

void AnimationState::apply() const {
  checkBound();
  ConstPointer state(m_buffer.get());
  for (std::int32_t i = 0; i < m_instance->nodes.count; ++i) {
    const AnimationInstance::Node& node = m_instance->nodes.items[i];
    node.channel->applyState(state, *node.animatable, node.slot);
  }
}

// ---------------------------------------------------------------- AnimationIterator

void AnimationIterator::initialize(const AnimationInstance& instance) {
  m_instance = &instance;
  m_bindingCount = instance.nodes.count;
  m_localTime = std::numeric_limits<float>::quiet_NaN();
  sizeBuffer(m_cache, m_cacheSize,
             sumOverBindings(instance, [](const AnimationChannel_float& c) { return c.cacheSize(); }));
}

void AnimationIterator::checkBound() const {
  if (m_instance == nullptr) JY_FATAL("animation iterator used before initialize");
  if (m_instance->nodes.count != m_bindingCount)
    JY_FATAL("animation iterator not initialised for these bindings");
}

float AnimationIterator::localTimeOf(float t) const {
  if (m_instance->loop == 0) return t;
  const float period = m_instance->length / m_instance->rate;
  return period > 0.0f ? std::fmod(t, period) : 0.0f;
}

void AnimationIterator::applyAll(float local, bool forward) {
  const float channelTime = m_instance->rate * local;
  Pointer cache(m_cache.get());
  for (std::int32_t i = 0; i < m_instance->nodes.count; ++i) {
    const AnimationInstance::Node& node = m_instance->nodes.items[i];
    if (forward) {
      node.channel->forwardToAndApply(channelTime, *node.animatable, node.slot, cache);
    } else {
      node.channel->setToAndApply(channelTime, *node.animatable, node.slot, cache);
    }
  }
}

void AnimationIterator::setToAndApply(float t) {
  checkBound();
  m_time = t;
  m_localTime = localTimeOf(t);
  applyAll(m_localTime, false);
}

void AnimationIterator::forwardToAndApply(float t) {
  checkBound();
  m_time = t;
  const float local = localTimeOf(t);
  applyAll(local, local > m_localTime);
  m_localTime = local;
}

}  // namespace Jy::Fp
