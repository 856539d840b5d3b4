#pragma once

// Animations: the resource read from an animation file (".jya", engine file
// kind 64) holding keyframe channels addressed to animatable slots of a model
// and named clips (time ranges). Binding an animation to a model
// (tModel::createAnimationInstance) gives an AnimationInstance; an
// AnimationIterator plays an instance, an AnimationState snapshots it.
//
// File layout after the engine file header, all little-endian:
//   u32 version; u32 reserved; f32 length; f32 rate (version >= 7 only);
//   u32 flags (bit 0 loop, bit 1 an exporter block follows);
//   exporter block: 4 x u32, u32 n + n bytes, u32 m + m bytes, 3 x u32;
//   u32 clip count; per clip: u8 name length, name, f32 start, f32 end;
//   u32 node count; per node: u32 target (below 0x100000 as a signed number:
//   an animatable index, else a category), the name (u8 length, 255 = none)
//   for a category target only, u32 slot, then the channel record (u32 type
//   id, 0 for none, and the kind's body).

#include <cstdint>
#include <limits>
#include <memory>

#include "jy/containers/DynamicArray.h"
#include "jy/core/IString.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/scene/AnimationChannel.h"

namespace Jy {

class InputStream;
class LoadEvents;

namespace Fp {

class Animation {
 public:
  // A clip's name is kept in a fixed field of this many bytes.
  static constexpr std::int32_t maxClipName = 24;

  struct Clip {
    std::int32_t nameLength;
    char name[maxClipName];
    float start;
    float end;

    PureString nameView() const { return PureString(name, nameLength); }
  };

  struct Node {
    // An animatable index below Animatable::maxIndexTarget, else a category.
    std::int32_t target = 0;
    // Only for category targets; null otherwise.
    IString name;
    std::int32_t slot = 0;
    // Null when the file stored no channel (type id 0).
    SharedPointer<AnimationChannel_float> channel;
  };

  // The resource's name (the loader's key); not part of the file.
  IString loadableName;
  float length = 0.0f;
  float rate = 1.0f;
  std::int32_t loop = 0;
  DynamicArray<Clip> clips;
  DynamicArray<Node> nodes;
  // Why the last load failed; null after a good one.
  const char* loadError = nullptr;

  Animation() = default;
  explicit Animation(const PureString& name) : loadableName(name) {}
  ~Animation();
  Animation(const Animation&) = delete;
  Animation& operator=(const Animation&) = delete;

  // The resource loader's entry: checks the engine file header and reads
  // the rest. False, with the animation empty and the reason logged, for a
  // file of another kind or one that is short or damaged anywhere.
  bool loadableLoad(const PureString& path, InputStream& stream, LoadEvents* events);
  // Reads everything after the header, reusing the clip and node arrays.
  // Counts and lengths are checked against the data left and the clip name
  // field before anything is stored. False, with the animation empty and
  // the reason in loadError, when the data is short or damaged.
  bool load(InputStream& stream, LoadEvents* events = nullptr);
  // Releases the name, clips, nodes and channel references.
  void loadableDestroy();
  void destroy();

  // The first clip whose name has exactly these bytes; a missing name stops
  // the program.
  std::int32_t clipIndexByName(const PureString& name) const;
  // The same, or -1; a view without text matches no clip.
  std::int32_t findClipIndexByName(const PureString& name) const;
};

class AnimationInstance {
 public:
  struct Node {
    Animatable* animatable;
    std::int32_t slot;
    SharedPointer<AnimationChannel_float> channel;
  };

  float length = 0.0f;
  float rate = 1.0f;
  std::int32_t loop = 0;
  DynamicArray<Node> nodes;

  // Appends a binding; it holds a reference on the channel.
  void add(Animatable* animatable, int slot, AnimationChannel_float* channel);
  // Grows the capacity to count + n when smaller, ahead of a batch of adds.
  void reserveFor(std::int32_t n);
  // Drops every binding (and its channel reference).
  void releaseBindings();
};

// The values of all channels of an instance at one time, so that poses can be
// mixed and applied later. The buffer holds each binding's state in binding
// order.
class AnimationState {
 public:
  AnimationState() = default;
  AnimationState(const AnimationState&) = delete;
  AnimationState& operator=(const AnimationState&) = delete;

  // Remembers the instance and sizes the buffer to the sum of the channels'
  // state sizes (reallocated only when that sum changes). Again whenever the
  // instance's bindings change.
  void initialize(const AnimationInstance& instance);
  // Every channel's state at channel time rate x t; no looping.
  void set(float t);
  // The interpolation of a's and b's states with weight w (0 gives a, 1 b);
  // all three must be initialised from the same instance.
  void setInterpolated(float w, const AnimationState& a, const AnimationState& b);
  // Sets every binding's state on its animatable and slot.
  void apply() const;

  const AnimationInstance* instance() const { return m_instance; }
  const std::uint8_t* buffer() const { return m_buffer.get(); }
  std::int32_t bufferSize() const { return m_bufferSize; }

 private:
  void checkBound() const;

  const AnimationInstance* m_instance = nullptr;
  std::unique_ptr<std::uint8_t[]> m_buffer;
  std::int32_t m_bufferSize = 0;
  std::int32_t m_bindingCount = 0;
};

// Plays an instance: applies every channel at a time, looping it when the
// instance loops, and keeps each channel's search position in its cache so
// that stepping forward costs a short scan instead of a search.
class AnimationIterator {
 public:
  AnimationIterator() = default;
  AnimationIterator(const AnimationIterator&) = delete;
  AnimationIterator& operator=(const AnimationIterator&) = delete;

  // Remembers the instance and sizes the cache to the sum of the channels'
  // cache sizes (reallocated only when it changes). Again whenever the
  // instance's bindings change. The next step searches afresh.
  void initialize(const AnimationInstance& instance);

  // The time after looping for t seconds: the remainder of t by the period
  // length / rate (with the sign of t) when the instance loops and the period
  // is positive, 0 when it loops with no positive period, t otherwise.
  float localTimeOf(float t) const;

  // Applies every channel at t with a search from scratch.
  void setToAndApply(float t);
  // Applies every channel at t, continuing each search forward when the
  // local time moved forward and searching afresh otherwise (same time,
  // earlier time, a loop's wrap).
  void forwardToAndApply(float t);

  float time() const { return m_time; }
  float localTime() const { return m_localTime; }
  const AnimationInstance* instance() const { return m_instance; }
  std::int32_t cacheSize() const { return m_cacheSize; }

 private:
  void checkBound() const;
  void applyAll(float local, bool forward);

  const AnimationInstance* m_instance = nullptr;
  float m_time = 0.0f;
  // NaN until the first step, so that the first step never counts as one
  // forward from a position the cache does not hold.
  float m_localTime = std::numeric_limits<float>::quiet_NaN();
  std::unique_ptr<std::uint8_t[]> m_cache;
  std::int32_t m_cacheSize = 0;
  std::int32_t m_bindingCount = 0;
};

}  // namespace Fp

}  // namespace Jy
