#pragma once

#include "jy/core/String.h"
#include "platformlib/io/DataBuffer.h"

namespace PlatformLib {

// The location the server tells a client in its title reply: two short
// codes, "-" each until read.
class GeoLocation {
 public:
  static constexpr std::int32_t kFirstCapacity = 4;
  static constexpr std::int32_t kSecondCapacity = 64;

  GeoLocation() : mFirst(Jy::PureString("-")), mSecond(Jy::PureString("-")) {}
  // Copies the texts, each cut to its capacity.
  GeoLocation(const Jy::PureString& first, const Jy::PureString& second) : mFirst(first), mSecond(second) {}

  // Starts from "-" and "-"; while bytes remain, reads the first code and
  // then the second as 1L strings, each cut to its capacity.
  static GeoLocation Read(ReadBuffer& data);

  Jy::PureString GetFirst() const { return mFirst.view(); }
  Jy::PureString GetSecond() const { return mSecond.view(); }

 private:
  Jy::EmbeddedString<kFirstCapacity> mFirst;
  Jy::EmbeddedString<kSecondCapacity> mSecond;
};

}  // namespace PlatformLib
