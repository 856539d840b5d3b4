/*
 * Reads an animation resource from a stream into clips and nodes, and drives instances bound to it
 * at play time. Animation::load checks every count and length against the bytes left before
 * storing anything, and empties the object on any failure. An AnimationInstance is filled through
 * reserveFor and add. AnimationState and AnimationIterator each keep a pointer to one instance and
 * one byte buffer sized from all of its channels. Each pass walks the bindings in order with a
 * moving cursor, so the buffer layout follows binding order. initialize must run again whenever
 * the instance's bindings change, and checkBound catches a mismatch by comparing binding counts.
 */
#include "jy/scene/Animation.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "jy/io/EngineFileHeader.h"
#include "jy/io/InputStream.h"
#include "jy/scene/Animatable.h"
#include "jy/scene/ChannelSupport.h"
#include "jy/scene/Scene.h"

namespace Jy::Fp {

namespace {

using ChannelSupport::readStored;

// The fewest bytes a clip and a node take in the file: a count promising
// more than the data left cannot be right.
constexpr std::int64_t minClipBytes = 1 + 4 + 4;
// Per node: a u32 target, a u32 slot and the u32 channel type id; the optional name and the
// channel body only add to this.
constexpr std::int64_t minNodeBytes = 4 + 4 + 4;

// A u32 count of records of at least minBytes each that the data left can hold.
bool readCount(InputStream& stream, std::int64_t minBytes, std::int32_t& count) {
  std::uint32_t n = 0;
  // A count above INT32_MAX is refused before the cast. The product is taken in 64 bits, so 2^31−1
  // records of 12 bytes cannot overflow before mayHold_ compares it with the data left.
  if (!readStored(stream, n) || n > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ||
      !stream.mayHold_(std::int64_t{n} * minBytes))
    return false;
  count = static_cast<std::int32_t>(n);
  return true;
}

// Skips a u32-prefixed run of bytes that the engine does not use.
bool skipPrefixedBytes(InputStream& stream) {
  std::uint32_t n = 0;
  // mayHold_ refuses a length beyond the data left before any byte is read.
  if (!readStored(stream, n) || !stream.mayHold_(n)) return false;
  unsigned char scratch[256];
  // The run passes through the 256-byte scratch block, so a 600-byte run takes reads of 256, 256
  // and 88.
  for (std::uint32_t left = n; left > 0;) {
    const std::int32_t part = static_cast<std::int32_t>(left < sizeof(scratch) ? left : sizeof(scratch));
    if (stream.read_(scratch, part) != part) return false;
    left -= static_cast<std::uint32_t>(part);
  }
  return true;
}

// A u8 length (255: no name) and the bytes.
bool readNullableName(InputStream& stream, IString& name) {
  std::uint8_t length = 0;
  if (!readStored(stream, length)) return false;
  // 255 is the marker, so a stored name has at most 254 bytes and always fits the 255-byte array
  // below.
  if (length == 255) {
    name.set(nullptr, 0);
    return true;
  }
  char bytes[255];
  if (stream.read_(bytes, length) != length) return false;
  name.set(bytes, length);
  return true;
}

// Fields read without reporting a short read keep 0.
float readFloatQuietly(InputStream& stream) {
  float v = 0.0f;
  // v is set back to 0 on failure, so the result never depends on what a failed read left in it.
  if (!stream.read_float(v)) v = 0.0f;
  return v;
}

}  // namespace

// ---------------------------------------------------------------- Animation

Animation::~Animation() { destroy(); }

bool Animation::loadableLoad(const PureString& path, InputStream& stream, LoadEvents* events) {
  std::uint32_t header[2] = {0, 0};
  EngineFileHeader parsed;
  // The fields are copied only when both words were read; otherwise parsed keeps its defaults and
  // isValid alone decides.
  if (readStored(stream, header)) {
    parsed.magic = header[0];
    parsed.kind = header[1];
  }
  if (!parsed.isValid(EngineFileHeader::kindAnimation)) {
    // Drops clips and nodes from any earlier load, so a rejected file leaves the animation empty.
    destroy();
    JY_LOG(log_scene, logError, "animation %n cannot be used: not an animation file", path);
    return false;
  }
  // load puts its own reason in loadError, which the log line passes on.
  if (!load(stream, events)) {
    JY_LOG(log_scene, logError, "animation %n cannot be used: %n", path, PureString(loadError));
    return false;
  }
  return true;
}

bool Animation::load(InputStream& stream, LoadEvents*) {
  // Cleared first, so a good load ends with null even after an earlier failure.
  loadError = nullptr;
  // Whatever went wrong, nothing half read stays.
  const auto fail = [&](const char* why) {
    destroy();
    loadError = why;
    return false;
  };
  std::uint32_t version = 0;
  std::uint32_t reserved = 0;
  if (!readStored(stream, version) || !readStored(stream, reserved))
    return fail("the file ends in its header");
  length = readFloatQuietly(stream);
  rate = 1.0f;
  // Files below version 7 store no rate and keep 1.0, so their channel time equals play time.
  if (version >= 7 && !readStored(stream, rate)) return fail("the file ends in its header");
  std::uint32_t flags = 0;
  if (!readStored(stream, flags)) return fail("the file ends in its header");
  // Only bit 0 is kept, so loop is always 0 or 1.
  loop = (flags & 1u) != 0 ? 1 : 0;
  if ((flags & 2u) != 0) {
    // The exporter's block: nothing in it is used.
    std::uint32_t words[4];
    std::uint32_t tail[3];
    // Read and dropped only to move past it: 16 bytes, two length-prefixed runs, then 12 bytes.
    if (!readStored(stream, words) || !skipPrefixedBytes(stream) || !skipPrefixedBytes(stream) ||
        !readStored(stream, tail))
      return fail("the exporter block is cut short");
  }

  std::int32_t clipCount = 0;
  if (!readCount(stream, minClipBytes, clipCount)) return fail("the clip count is more than the file holds");
  clips.resize(clipCount);
  // Nothing half-read may look like a clip.
  for (std::int32_t i = 0; i < clipCount; ++i) clips.items[i] = Clip{};
  for (std::int32_t i = 0; i < clipCount; ++i) {
    Clip& clip = clips.items[i];
    std::uint8_t nameLength = 0;
    if (!readStored(stream, nameLength)) return fail("a clip is cut short");
    // The name field holds maxClipName bytes; a longer name is a broken file.
    if (nameLength > maxClipName) return fail("a clip name is longer than a clip holds");
    clip.nameLength = nameLength;
    // Exactly nameLength bytes go into the field. The bytes after them stay zero from the reset
    // above, and lookups go by nameLength, not a terminator.
    if (stream.read_(clip.name, nameLength) != nameLength) return fail("a clip is cut short");
    // start and end are read quietly, so a short read leaves 0 in them.
    clip.start = readFloatQuietly(stream);
    clip.end = readFloatQuietly(stream);
  }

  std::int32_t nodeCount = 0;
  if (!readCount(stream, minNodeBytes, nodeCount)) return fail("the node count is more than the file holds");
  nodes.resize(nodeCount);
  for (std::int32_t i = 0; i < nodeCount; ++i) {
    Node& node = nodes.items[i];
    // Elements may remain from an earlier load, so their name and channel reference are dropped
    // before reading.
    node.name.set(nullptr, 0);
    node.channel = nullptr;
    if (!readStored(stream, node.target)) return fail("a node is cut short");
    // The comparison is on the signed target, so only values from maxIndexTarget up carry a name;
    // index targets go straight to the slot.
    if (node.target >= Animatable::maxIndexTarget && !readNullableName(stream, node.name))
      return fail("a node name is cut short");
    if (!readStored(stream, node.slot)) return fail("a node is cut short");
    AnimationChannel_float* channel = nullptr;
    // A stored id of 0 succeeds with a null channel, so node.channel can stay null.
    if (!AnimationChannel_float::ecreateStored(stream, channel))
      return fail("a channel record is cut short, of an unknown kind or damaged");
    // Assigning to the SharedPointer takes the animation's reference on the new channel.
    node.channel = channel;
  }
  return true;
}

void Animation::loadableDestroy() {
  destroy();
  // Unlike destroy, this also drops loadableName.
  loadableName.set(nullptr, 0);
}

void Animation::destroy() {
  clips.destroy();
  nodes.destroy();
}

std::int32_t Animation::findClipIndexByName(const PureString& name) const {
  // A null view matches no clip, not even one with a zero-length name.
  if (name.isNull()) return -1;
  for (std::int32_t i = 0; i < clips.count; ++i) {
    const Clip& clip = clips.items[i];
    // Lengths are compared first, so memcmp never reads past either name; with duplicate names the
    // lowest index wins.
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
  // nodes.add appends an element, and the SharedPointer assignment takes the binding's reference
  // on the channel.
  Node& node = nodes.add();
  node.animatable = animatable;
  node.slot = slot;
  node.channel = channel;
}

void AnimationInstance::reserveFor(std::int32_t n) {
  // Formed in 64 bits: a count of 2,147,483,640 plus n = 10 exceeds INT32_MAX and stops the
  // program instead of wrapping.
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
  // Each binding's channel is dereferenced, so every binding must hold a channel.
  for (std::int32_t i = 0; i < instance.nodes.count; ++i) sum += sizeOf(*instance.nodes.items[i].channel);
  if (sum > std::numeric_limits<std::int32_t>::max()) JY_FATAL("animation buffer too large");
  return static_cast<std::int32_t>(sum);
}

// A zeroed buffer of the size, kept when the size is unchanged.
void sizeBuffer(std::unique_ptr<std::uint8_t[]>& buffer, std::int32_t& size, std::int32_t wanted) {
  // Kept when the size matches and a buffer exists, or none is needed at size 0; a kept buffer is
  // not cleared again.
  if (wanted == size && (buffer || wanted == 0)) return;
  // new[]() zero-fills the buffer; a size of 0 leaves no buffer.
  buffer.reset(wanted > 0 ? new std::uint8_t[static_cast<std::size_t>(wanted)]() : nullptr);
  size = wanted;
}

}  // namespace

void AnimationState::initialize(const AnimationInstance& instance) {
  m_instance = &instance;
  // Recorded so that checkBound notices bindings added or dropped later.
  m_bindingCount = instance.nodes.count;
  // Example: three bindings whose channels have state size 4 each give a 12-byte buffer.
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
  // Example: rate 2 and t 1.5 evaluate the channels at 3; t is not wrapped here, even when the
  // instance loops.
  const float channelTime = m_instance->rate * t;
  // One cursor serves all channels: each getState writes its stateSize bytes and moves the cursor
  // on.
  Pointer state(m_buffer.get());
  for (std::int32_t i = 0; i < m_instance->nodes.count; ++i) {
    m_instance->nodes.items[i].channel->getState(channelTime, state);
  }
}

void AnimationState::setInterpolated(float w, const AnimationState& a, const AnimationState& b) {
  checkBound();
  // The same instance and buffer size keep the three cursors aligned on every binding.
  if (a.m_instance != m_instance || b.m_instance != m_instance || a.m_bufferSize != m_bufferSize ||
      b.m_bufferSize != m_bufferSize) {
    JY_FATAL("interpolating animation states of different instances");
  }
  Pointer out(m_buffer.get());
  ConstPointer pa(a.m_buffer.get());
  ConstPointer pb(b.m_buffer.get());
  // out, pa and pb advance together, each channel taking its own bytes from all three.
  for (std::int32_t i = 0; i < m_instance->nodes.count; ++i) {
    m_instance->nodes.items[i].channel->interpolateState(out, w, pa, pb);
  }
}

void AnimationState::apply() const {
  checkBound();
  ConstPointer state(m_buffer.get());
  for (std::int32_t i = 0; i < m_instance->nodes.count; ++i) {
    const AnimationInstance::Node& node = m_instance->nodes.items[i];
    // The buffer is read in the order set or setInterpolated wrote it.
    node.channel->applyState(state, *node.animatable, node.slot);
  }
}

// ---------------------------------------------------------------- AnimationIterator

void AnimationIterator::initialize(const AnimationInstance& instance) {
  m_instance = &instance;
  m_bindingCount = instance.nodes.count;
  // NaN resets the forward test, so the next forwardToAndApply searches afresh.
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
  // Example: length 4 and rate 2 give period 2; t 5 gives 1, and t −5 gives −1.
  if (m_instance->loop == 0) return t;
  const float period = m_instance->length / m_instance->rate;
  return period > 0.0f ? std::fmod(t, period) : 0.0f;
}

void AnimationIterator::applyAll(float local, bool forward) {
  // local is in seconds; multiplying by rate turns it into channel time.
  const float channelTime = m_instance->rate * local;
  // Each channel uses its own cacheSize bytes, read and moved in binding order.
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
  // m_time keeps the unwrapped time; m_localTime holds the wrapped one, which the next forward
  // step compares against.
  m_time = t;
  m_localTime = localTimeOf(t);
  applyAll(m_localTime, false);
}

void AnimationIterator::forwardToAndApply(float t) {
  checkBound();
  m_time = t;
  const float local = localTimeOf(t);
  // Only a strictly greater time counts as forward. With period 2, a local time of 1.9 followed by
  // 0.1 after the wrap is not forward, and a NaN previous value never is.
  applyAll(local, local > m_localTime);
  // Stored after applying, so the next call compares against this step.
  m_localTime = local;
}

}  // namespace Jy::Fp
