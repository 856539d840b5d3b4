#pragma once

// Channel records built byte by byte, and channels read from them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "jy/io/InputStream.h"
#include "jy/scene/AnimationChannel.h"

namespace SceneTest {

class Bytes {
 public:
  std::vector<std::uint8_t> data;

  template <class T>
  Bytes& put(T v) {
    unsigned char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    data.insert(data.end(), b, b + sizeof(T));
    return *this;
  }
  Bytes& f32(float v) { return put(v); }
  Bytes& f32s(std::initializer_list<float> vs) {
    for (float v : vs) put(v);
    return *this;
  }
  Bytes& s32(std::int32_t v) { return put(v); }
  Bytes& u32(std::uint32_t v) { return put(v); }
  Bytes& u16(std::uint16_t v) { return put(v); }
  Bytes& s16(std::int16_t v) { return put(v); }
  Bytes& u8(std::uint8_t v) { return put(v); }
  Bytes& s8(std::int8_t v) { return put(v); }
  Bytes& append(const Bytes& other) {
    data.insert(data.end(), other.data.begin(), other.data.end());
    return *this;
  }
};

// A record: the type id, then the body.
inline Bytes record(std::uint32_t id, const Bytes& body) {
  Bytes b;
  b.u32(id);
  return b.append(body);
}

// True when the stream's channel record is refused, with no channel made.
inline bool refused(Jy::InputStream& stream) {
  Jy::AnimationChannel_float* channel = nullptr;
  const bool read = Jy::AnimationChannel_float::ecreateStored(stream, channel);
  delete channel;
  return !read && channel == nullptr;
}
inline bool refused(const Bytes& bytes) {
  Jy::MemoryInputStream stream(bytes.data.data(), static_cast<std::int32_t>(bytes.data.size()));
  return refused(stream);
}

// The channel a record makes; the record must be read exactly.
template <class Kind>
std::unique_ptr<Kind> readChannel(const Bytes& bytes) {
  Jy::MemoryInputStream stream(bytes.data.data(), static_cast<std::int32_t>(bytes.data.size()));
  Jy::AnimationChannel_float* channel = nullptr;
  EXPECT_TRUE(Jy::AnimationChannel_float::ecreateStored(stream, channel));
  EXPECT_EQ(stream.getPosition(), static_cast<std::int64_t>(bytes.data.size()));
  auto* kind = dynamic_cast<Kind*>(channel);
  EXPECT_NE(kind, nullptr);
  if (kind == nullptr) delete channel;
  return std::unique_ptr<Kind>(kind);
}

}  // namespace SceneTest
