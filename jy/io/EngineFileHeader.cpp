/*
 * Reads the two-word header that opens engine binary files and checks its magic and kind, stopping
 * the program on a mismatch.
 */
#include "jy/io/EngineFileHeader.h"

#include "jy/base/Fatal.h"
#include "jy/io/InputStream.h"

namespace Jy {

void EngineFileHeader::fread(InputStream& stream) {
  magic = stream.fread_u32();
  kind = stream.fread_u32();
}

void EngineFileHeader::freadExpecting(InputStream& stream, std::uint32_t expectedKind) {
  EngineFileHeader header;
  header.fread(stream);
  if (header.magic != magicValue) JY_FATAL("not an engine file: wrong magic");
  if (header.kind != expectedKind) JY_FATAL("engine file of the wrong kind");
}

}  // namespace Jy
