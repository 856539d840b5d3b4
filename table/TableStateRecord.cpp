// The host's state record: what a suspended game needs beyond the script's
// own saved state. The node section is little-endian, the player section
// big-endian, as stored files have them.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "jy/base/Fatal.h"
#include "jy/core/OutputStream.h"
#include "jy/io/InputStream.h"
#include "jy/scene/Model.h"
#include "jy/scene/Processable.h"
#include "jy/scene/Skeleton.h"
#include "jy/scene/Space.h"
#include "shell/Processable.h"
#include "sound/SfxManager.h"
#include "table/Bigyo.h"
#include "table/NodeCasts.h"
#include "table/Table.h"

namespace {

// The twelve values of a local matrix: the x, y and z of its axes and its
// translation.
constexpr std::int32_t m3x4Indices[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
// The largest length a u8 prefix holds; getName's buffer has exactly this much room.
constexpr std::int32_t maxNameLength = 255;

void putLe16(Jy::OutputStream& out, std::uint16_t value) {
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
  out.writeSafe(bytes, 2);
}

// High byte first: 0x01020304 is written as 01 02 03 04.
void putBe32(Jy::OutputStream& out, std::uint32_t value) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value >> 24),
                                 static_cast<std::uint8_t>(value >> 16),
                                 static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
  out.writeSafe(bytes, 4);
}

// A u8 length and the bytes; a name too long for it is written as none.
void putName(Jy::OutputStream& out, const char* data, std::int32_t length) {
  // A name over 255 bytes is written as length 0, which readState treats as no name.
  if (length > maxNameLength) length = 0;
  const auto size = static_cast<std::uint8_t>(length);
  out.writeSafe(&size, 1);
  if (length > 0) out.writeSafe(data, length);
}

// Returns true only when read_ delivers the full count.
bool getBytes(Jy::InputStream& in, void* into, std::int32_t count) { return in.read_(into, count) == count; }

bool getLe16(Jy::InputStream& in, std::uint16_t& value) {
  std::uint8_t bytes[2];
  if (!getBytes(in, bytes, 2)) return false;
  value = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
  return true;
}

bool getBe32(Jy::InputStream& in, std::int32_t& value) {
  std::uint8_t bytes[4];
  if (!getBytes(in, bytes, 4)) return false;
  value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) << 24 | bytes[1] << 16 |
                                    bytes[2] << 8 | bytes[3]);
  return true;
}

// A length byte of 0 reads no bytes and yields an empty name.
bool getName(Jy::InputStream& in, Jy::String& name) {
  std::uint8_t length = 0;
  if (!getBytes(in, &length, 1)) return false;
  char bytes[maxNameLength];
  if (!getBytes(in, bytes, length)) return false;
  name.set(bytes, length);
  return true;
}

// The table's own record in memory, for a trial load.
class ByteStream : public Jy::OutputStream {
 public:
  // Appends to bytes, and a zero or negative count adds nothing. writeRaw reports the full count,
  // and position is the number of bytes held.
  void writeSafe(const void* data, std::int32_t count) override {
    if (count <= 0) return;
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + count);
  }
  std::int32_t writeRaw(const void* data, std::int32_t count) override {
    writeSafe(data, count);
    return count;
  }
  std::int32_t position() override { return static_cast<std::int32_t>(bytes.size()); }
  void close() override {}
  std::vector<std::uint8_t> bytes;
};

void resetProcessables(Jy::Fp::Model& model) {
  for (Jy::Fp::Processable* processable : model.processables) processable->reset();
}

}  // namespace

// The sections follow this order, and readState must read them in the same order: nodes, physics,
// animation players, processables, gadgets, dot-matrix device, music name, picture byte and camera
// name, and competition.
void Table::saveState(Jy::OutputStream& out) {
  for (Jy::Fp::Space* node : tableModel.spaces) {
    // Constraints are resolved first so that the saved local matrix is current.
    if ((node->dirtyFlags & Jy::Fp::Space::dirtyConstraints) != 0) node->calculateMatrix();
    // A node without a local matrix of its own is stored as identity.
    const Jy::Matrix_float& m =
        node->localMatrixPointer != nullptr ? *node->localMatrixPointer : Jy::Matrix_float::identity;
    // Each node writes a u16 mask, with bits 0 to 11 marking which values follow plus
    // nodeVisibleBit, and then those floats. A visible identity node sets bits 0, 4 and 8 and
    // writes three floats.
    std::uint16_t mask = node->visible ? nodeVisibleBit : 0;
    float values[12];
    std::int32_t count = 0;
    for (std::int32_t j = 0; j < 12; ++j) {
      // A value that is not finite is written as none, as the reader
      // refuses it.
      const float value = m.m[m3x4Indices[j]];
      // Values within stateValueEpsilon of zero are left out as well, and readState takes every
      // missing value as 0.
      if (std::isfinite(value) && std::fabs(value) > stateValueEpsilon) {
        mask |= static_cast<std::uint16_t>(1u << j);
        values[count++] = value;
      }
    }
    putLe16(out, mask);
    out.writeSafe(values, count * 4);
  }

  physicsScene.saveState(out);

  // Touched players oldest first, so that a load stamps them in the same
  // order.
  Jy::DynamicArray<std::int32_t> touched;
  // A player counts as touched once its time stamp is 0 or more. The record holds their count,
  // then each index followed by that player's state.
  for (std::int32_t i = 0; i < animationPlayers.count; ++i) {
    if (animationPlayers[i].player.timeStamp >= 0) touched.add(i);
  }
  std::sort(touched.begin(), touched.end(), [this](std::int32_t a, std::int32_t b) {
    return animationPlayers[a].player.timeStamp < animationPlayers[b].player.timeStamp;
  });
  putBe32(out, static_cast<std::uint32_t>(touched.count));
  for (const std::int32_t index : touched) {
    putBe32(out, static_cast<std::uint32_t>(index));
    animationPlayers[index].player.saveState(out);
  }

  for (Processable* processable : processables) processable->saveState(out);
  for (Bigyo* gadget : gadgets) gadget->saveState(out);
  dotMatrixDevice.saveState(out);

  // When there is no music request, or the sound manager has no wave for it, an empty name is
  // written.
  const SfxManager::WaveNode* music = musicRequest >= 0 ? sfxManager.wave(musicRequest) : nullptr;
  if (music != nullptr)
    putName(out, music->fullPath.data, music->fullPath.length);
  else
    putName(out, nullptr, 0);

  const std::uint8_t pip = pictureInPicture ? 1 : 0;
  out.writeSafe(&pip, 1);
  const Jy::PureString pipName =
      pictureInPictureCamera != nullptr ? pictureInPictureCamera->name.view() : Jy::PureString();
  putName(out, pipName.data, pipName.length);

  competitionHandler.Save(out);
}

bool Table::loadState(Jy::InputStream& in, std::int32_t version) {
  const bool ok = readState(in, version);
  // A failed read can leave node matrices already overwritten, so the whole table is reset.
  if (!ok) reset(true);
  return ok;
}

// Tests whether a record reads, without keeping it. The current state is saved to memory, the
// candidate is read, and then the saved bytes are read back at stateVersion. The candidate's
// result is returned.
bool Table::tryState(Jy::InputStream& in, std::int32_t version) {
  ByteStream now;
  saveState(now);
  // What the record does not hold of these its load still sets.
  const std::int32_t music = musicRequest;
  const bool pip = pictureInPicture;
  Jy::Fp::PerspectiveCamera* const pipCamera = pictureInPictureCamera;
  const bool ok = readState(in, version);
  Jy::MemoryInputStream back(now.bytes.data(), static_cast<std::int32_t>(now.bytes.size()));
  // The table's own record always reads back.
  if (!readState(back, stateVersion)) JY_FATAL("the table does not read its own state back");
  // These are restored after the read-back, because the read-back leaves them as the candidate set
  // them whenever the table's own record holds an empty name.
  musicRequest = music;
  pictureInPicture = pip;
  pictureInPictureCamera = pipCamera;
  return ok;
}

bool Table::readState(Jy::InputStream& in, std::int32_t version) {
  // The processables of the table and the balls are reset before any values are read.
  notePictureChange();
  resetProcessables(tableModel);
  for (Jy::Fp::Model* model : ballModels) resetProcessables(*model);

  bool ok = true;
  for (Jy::Fp::Space* node : tableModel.spaces) {
    std::uint16_t mask = 0;
    if (!getLe16(in, mask)) {
      ok = false;
      break;
    }
    // All twelve stored values start at 0 and the other four keep identity's 0, 0, 0, 1, so any
    // value missing from the mask reads as 0.
    Jy::Matrix_float m = Jy::Matrix_float::identity;
    for (const std::int32_t index : m3x4Indices) m.m[index] = 0.0f;
    for (std::int32_t j = 0; j < 12 && ok; ++j) {
      if ((mask & (1u << j)) == 0) continue;
      float value = 0.0f;
      // A short read, or a value that is not finite, fails the whole load.
      ok = getBytes(in, &value, 4) && std::isfinite(value);
      m.m[m3x4Indices[j]] = value;
    }
    if (!ok) break;
    // A joint writes to its skeleton's slot at 4 × jointIndex, and other transformables take the
    // matrix as local and are marked dirty. Any other node gets only its visibility.
    if (auto* joint = node->isInstanceOf(Jy::Fp::Joint::staticTypeInfo()) ? static_cast<Jy::Fp::Joint*>(node)
                                                                          : nullptr) {
      // A joint's matrix lives in its skeleton; one without a skeleton has
      // none to take.
      if (joint->skeleton()) joint->skeleton()->animatableSet(4 * joint->jointIndex(), m);
    } else if (Jy::Fp::Transformable* transformable = asTransformable(node)) {
      transformable->localMatrix = m;
      transformable->setDirty(Jy::Fp::Space::dirtyTransform);
    }
    node->setVisible((mask & nodeVisibleBit) != 0);
  }

  // From here on each step runs only while ok holds, so nothing more is read after the first
  // failure.
  ok = ok && physicsScene.loadState(in);

  std::int32_t playerCount = 0;
  ok = ok && getBe32(in, playerCount);
  if (ok) {
    // The players are reset and the stamps restarted before the count is checked, so even a bad
    // count leaves them reset.
    for (std::int32_t i = 0; i < animationPlayers.count; ++i) animationPlayers[i].player.reset();
    animationTimeStamps = 0;
    // A count the player list cannot hold comes from another table.
    ok = playerCount >= 0 && playerCount <= animationPlayers.count;
    for (std::int32_t i = 0; i < playerCount && ok; ++i) {
      std::int32_t index = -1;
      ok = getBe32(in, index) && index >= 0 && index < animationPlayers.count &&
           animationPlayers[index].player.loadState(in);
    }
  }

  for (Processable* processable : processables) ok = ok && processable->loadState(in);
  for (Bigyo* gadget : gadgets) ok = ok && gadget->loadState(in);
  ok = ok && dotMatrixDevice.loadState(in);

  Jy::String name;
  ok = ok && getName(in, name);
  // An empty name keeps the current music request; otherwise the path is looked up again.
  if (ok && name.length > 0) musicRequest = sfxManager.findWave(name);

  // Records older than stateVersionPip have no picture section and leave the picture fields
  // unchanged.
  if (ok && version >= stateVersionPip) {
    std::uint8_t pip = 0;
    ok = getBytes(in, &pip, 1) && getName(in, name);
    if (ok && name.length > 0) {
      // A camera the table no longer has turns the view off instead of
      // failing the resume.
      Jy::Fp::Space* node = tableModel.findSpaceByName(name);
      if (node != nullptr && node->isInstanceOf(Jy::Fp::PerspectiveCamera::staticTypeInfo()) &&
          setPipCamera(name))
        pictureInPicture = pip != 0;
      else
        setPipOff();
    } else if (ok) {
      // With no name, the view can be on only if a picture camera is already chosen.
      pictureInPicture = pip != 0 && pictureInPictureCamera != nullptr;
    }
  }

  // Competition state is present only from stateVersionCompetition onwards.
  if (ok && version >= stateVersionCompetition) ok = competitionHandler.Load(in);
  return ok;
}
