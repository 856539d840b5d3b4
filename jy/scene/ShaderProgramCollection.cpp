/*
 * Loads a model's shader-program entries, each a code byte array and a list of named parameters,
 * and adds entries without duplicates. load reads an entry count and then each entry; before every
 * read it checks that the stream may still hold what that read needs plus the minimum size of
 * everything still to come, and any failure destroys all entries. add answers the index of an
 * equal entry or appends a copy.
 */
#include "jy/scene/ShaderProgramCollection.h"

#include <cstring>
#include <initializer_list>

#include "jy/io/InputStream.h"
#include "jy/scene/ForceLink.h"

namespace Jy::ForceLink::Fp {
const std::uint8_t shaderPrograms = 1;
}  // namespace Jy::ForceLink::Fp

namespace Jy {

namespace {

bool sameEntry(const ModelComponent_ShaderProgram& entry, const StaticArrayBase<const unsigned char>& code,
               const StaticArrayBase<ShaderParameter>& parameters) {
  // Equal means identical code bytes and parameters matching pairwise by sameBinding in the same
  // order.
  if (entry.code.count != code.count || entry.parameters.count != parameters.count) return false;
  if (code.count > 0 &&
      std::memcmp(entry.code.items, code.items, static_cast<std::size_t>(code.count)) != 0) {
    return false;
  }
  for (std::int32_t i = 0; i < parameters.count; ++i) {
    if (!sameBinding(entry.parameters.items[i], parameters.items[i])) return false;
  }
  return true;
}

// A u8 length (255: no name) and the bytes; false when they are not there.
bool readShortName(InputStream& stream, IString& name) {
  if (!stream.mayHold_(1)) return false;
  const std::uint8_t length = stream.fread_u8();
  // 255 marks no name, so a real name is at most 254 bytes and fits the buffer.
  if (length == 255) {
    name = IString();
    return true;
  }
  if (!stream.mayHold_(length)) return false;
  char text[255];
  if (length > 0) stream.fread_(text, length);
  name.set(text, length);
  return true;
}

// The minimum bytes of a parameter (empty name) and of an entry (no code,
// no parameters, flags clear).
constexpr std::int64_t kMinParameterBytes = 1 + 8 * 4;
// Three words: code length, parameter count and flags. A parameter is a length byte plus eight
// words, 33 bytes.
constexpr std::int64_t kMinEntryBytes = 3 * 4;

bool readEntry(InputStream& stream, ModelComponent_ShaderProgram& entry, std::int64_t entriesAfter) {
  // The least the later entries need: with 3 entries after this one, 36 bytes, so a truncated
  // stream fails before large allocations.
  const std::int64_t rest = entriesAfter * kMinEntryBytes;
  if (!stream.mayHold_(4 + rest)) return false;
  const std::uint32_t length = stream.fread_u32();
  if (length > 0x7FFFFFFFu || !stream.mayHold_(std::int64_t{length} + 8 + rest)) return false;
  entry.code.allocate(static_cast<std::int32_t>(length));
  if (length > 0) stream.fread_(entry.code.items, static_cast<std::int32_t>(length));
  const std::uint32_t count = stream.fread_u32();
  // Keeps count times 33 within int32: the largest accepted count is 65075262.
  if (count > 0x7FFFFFFFu / kMinParameterBytes || !stream.mayHold_(count * kMinParameterBytes + 4 + rest)) {
    return false;
  }
  entry.parameters.allocate(static_cast<std::int32_t>(count));
  for (std::uint32_t k = 0; k < count; ++k) {
    ShaderParameter& parameter = entry.parameters.items[k];
    if (!readShortName(stream, parameter.name)) return false;
    // After the name: its eight words, the least the remaining parameters need, the flags word and
    // the later entries.
    if (!stream.mayHold_(8 * 4 + (count - 1 - k) * kMinParameterBytes + 4 + rest)) return false;
    for (std::uint32_t* word :
         {&parameter.w0, &parameter.w1, &parameter.w2, &parameter.w3, &parameter.w4, &parameter.w5}) {
      *word = stream.fread_u32();
    }
    // The seventh and eighth words are read and dropped.
    stream.fread_u32();
    stream.fread_u32();
  }
  const std::uint32_t flags = stream.fread_u32();
  // Flag bit 0 adds eight more words, which are skipped.
  if ((flags & 1u) != 0) {
    if (!stream.mayHold_(8 * 4 + rest)) return false;
    for (int i = 0; i < 8; ++i) stream.fread_u32();
  }
  return true;
}

}  // namespace

std::int32_t ModelComponentCollection_ShaderProgram::add(const StaticArrayBase<const unsigned char>& code,
                                                         const StaticArrayBase<ShaderParameter>& parameters) {
  // A linear search, so the first equal entry wins.
  for (std::int32_t i = 0; i < entries.count; ++i) {
    if (sameEntry(entries.items[i], code, parameters)) return i;
  }
  ModelComponent_ShaderProgram& entry = entries.add();
  entry.code.copyFrom(code.items, code.count);
  entry.parameters.copyFrom(parameters.items, parameters.count);
  return entries.count - 1;
}

bool ModelComponentCollection_ShaderProgram::load(InputStream& stream, ModelMeta&) {
  if (!stream.mayHold_(4)) {
    entries.destroy();
    return false;
  }
  const std::uint32_t n = stream.fread_u32();
  // Bounding n keeps n times 12 within int32 before the stream is asked to hold it.
  if (n > 0x7FFFFFFFu / kMinEntryBytes || !stream.mayHold_(std::int64_t{n} * kMinEntryBytes)) {
    entries.destroy();
    return false;
  }
  entries.resize(static_cast<std::int32_t>(n));
  for (std::uint32_t i = 0; i < n; ++i) {
    ModelComponent_ShaderProgram& entry = entries.items[i];
    if (!readEntry(stream, entry, std::int64_t{n} - 1 - i)) {
      entries.destroy();
      return false;
    }
  }
  return true;
}

namespace {

[[maybe_unused]] const TypeInfo* const registered[] = {
    &ModelComponentCollection_ShaderProgram::staticTypeInfo()};

}  // namespace

}  // namespace Jy
