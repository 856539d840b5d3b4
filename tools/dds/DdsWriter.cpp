/*
 * Builds DDS files for tests as a header of 31 words plus raw data. ddsHeader fills a DdsFile's
 * words by byte offset and makeCube adds the cube-map words on top. encodeDds then writes the
 * magic, each word low byte first, and the data unchanged. The other encodeDds overload goes
 * through the texture's own saveDds, collected into bytes by collectOutput.
 */
#include "tools/dds/DdsWriter.h"

#include "jy/render/Texture.h"
#include "tools/jyt/JytWriter.h"

namespace JyTool {

DdsFile ddsHeader(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::int32_t fourCc) {
  DdsFile file;
  file.set(4, 124);
  file.set(8, 0x1007 | (levels > 1 ? 0x20000u : 0u));
  file.set(12, height);
  file.set(16, width);
  file.set(28, levels);
  file.set(76, 32);
  if (fourCc > 0) {
    file.set(80, 0x4);
    // The digit '0' + fourCc goes into the top byte, which the low-byte-first encoding puts last
    // in the file; fourCc 3 ends the code with '3'.
    file.set(84, 0x00545844u | static_cast<std::uint32_t>('0' + fourCc) << 24);
  } else {
    file.set(80, 0x41);
    file.set(88, 32);
    file.set(92, 0x00FF0000);
    file.set(96, 0x0000FF00);
    file.set(100, 0x000000FF);
    file.set(104, 0xFF000000);
  }
  file.set(108, 0x1000);
  return file;
}

// Only the low six bits of faces count, moved to bits 10 to 15 alongside the cube flag; faces 0x3F
// sets all six.
void makeCube(DdsFile& file, std::uint32_t faces) { file.set(112, 0x200 | (faces & 0x3F) << 10); }

std::vector<std::uint8_t> encodeDds(const DdsFile& file) {
  std::vector<std::uint8_t> out = {'D', 'D', 'S', ' '};
  for (const std::uint32_t w : file.words) {
    // Little-endian, whatever the host: the word 0x1007 comes out as the bytes 07 10 00 00.
    for (std::int32_t i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
  }
  out.insert(out.end(), file.data.begin(), file.data.end());
  return out;
}

std::vector<std::uint8_t> encodeDds(const Jy::PlaneTexture& texture) {
  return collectOutput([&](Jy::BufferedOutputStream& out) { texture.saveDds(out); });
}

}  // namespace JyTool
