#pragma once

// Reading one stored polymorphic record of a model file: its u32 type id,
// resolved under the family root that the reading position expects, then
// the body, read by the found class's creator.

#include "jy/core/TypeInfo.h"
#include "jy/io/InputStream.h"

namespace Jy {

// True with the new object, or with null for id 0 (no record); false for an
// id not registered under the root (or no id left to read) and for a body
// the creator refuses. Creator is the family's creator interface, whose
// create takes the stream and then args.
template <class Creator, class Object, class... Args>
bool ecreateStoredRecord(const TypeInfo& root, InputStream& stream, Object*& object, Args&... args) {
  object = nullptr;
  if (!stream.mayHold_(4)) return false;
  const TypeInfo* entry = nullptr;
  switch (root.ereadStored(stream, entry)) {
    case TypeInfo::StoredId::none:
      return true;
    case TypeInfo::StoredId::unknown:
      return false;
    case TypeInfo::StoredId::found:
      break;
  }
  object = entry->creator<Creator>()->create(stream, args...);
  return object != nullptr;
}

}  // namespace Jy
