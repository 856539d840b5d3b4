#pragma once

#include <cstdint>

namespace PlatformLib {

// Result of every socket and network-layer operation.
enum eNetResult : std::int32_t {
  NetDone = 0,
  NetPending = 2,        // would block, still in progress, or more bytes are needed
  NetNoDescriptors = 3,  // out of descriptors (socket creation)
  NetClosed = 4,         // closed, or a buffer could not take the data
  NetFailed = 5,         // a bad frame, a protocol or system error
};

}  // namespace PlatformLib
