#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"

namespace PlatformLib {

// The package reader ReadBuffer::UnJYP uses unless another is installed: it
// opens the bytes as an archive through an engine memory file system and
// copies out the entry called name (empty: the first listed). Null when the
// archive or the entry cannot be read whole. Uses the engine's package
// cache, so it belongs to the main thread.
PPtr<DataBuffer> ReadPackageEntryFromMemory(const std::uint8_t* bytes, std::int32_t size,
                                            const Jy::PureString& name);

}  // namespace PlatformLib
