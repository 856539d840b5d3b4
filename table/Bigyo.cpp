/*
 * Shows flip-book pictures on numbered planes of the table model, organized in groups of which at
 * most one is visible. Setup runs in order: `addGeometry` adds a group, `addBackground` and
 * `addForeground` append picture entries to the most recent group, and `initialize_` finds the
 * plane nodes, gives each plane index one material shared across groups and resolves the entries
 * to textures. `setVisibleGeometry` and `play` drive the visible group, and `process` advances its
 * background and its playing planes' foregrounds and rewrites their textures. The saved record's
 * size follows the current group and plane counts.
 */
#include "table/Bigyo.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <vector>

#include "jy/core/OutputStream.h"
#include "jy/io/InputStream.h"
#include "jy/load/UploadRepository.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Renderable.h"
#include "jy/scene/Space.h"
#include "table/Table.h"
#include "table/physics/PhysicsLog.h"

namespace {

// Only the first surface's material counts, and only an effect material; anything else gives null.
Jy::EffectMaterial* planeMaterial(Jy::Fp::Space& node) {
  Jy::Fp::Renderable* renderable = node.renderable.get();
  if (renderable == nullptr || renderable->nSurfaces() == 0) return nullptr;
  Jy::Material* material = renderable->surface(0).material();
  if (material == nullptr || !material->isInstanceOf(Jy::EffectMaterial::staticTypeInfo())) return nullptr;
  return static_cast<Jy::EffectMaterial*>(material);
}

void putBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Moves the pointer past the four bytes, so successive calls read consecutive fields.
std::uint32_t getBe32(const std::uint8_t*& p) {
  const std::uint32_t v = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                          (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
  p += 4;
  return v;
}

// Whole periods in `time`, taken off it. Long steps are divided out rather
// than counted one by one; the count saturates far beyond any picture count.
std::int64_t takePeriods(float& time, float period) {
  // The negated test also returns 0 for a NaN time. Callers pass only positive periods. For
  // example, time 0.25 and period 0.1 loop twice and leave about 0.05.
  if (!(time >= period)) return 0;
  if (time < 64.0f * period) {
    std::int64_t k = 0;
    while (time >= period) {
      ++k;
      time -= period;
    }
    return k;
  }
  // For example, time 100 and period 0.1 give about 1000 periods and leave the remainder from
  // fmod.
  const double whole = std::floor(static_cast<double>(time) / static_cast<double>(period));
  time = std::fmod(time, period);
  return whole > 1e9 ? std::int64_t{1000000000} : static_cast<std::int64_t>(whole);
}

// Bytes per plane and per group in the saved record.
constexpr std::int32_t planeRecord = 9;
constexpr std::int32_t groupRecord = 17;

}  // namespace

Bigyo::~Bigyo() = default;

// Returns the new group's index. For example, a rate of 25 gives a period of 0.04 s, and a rate so
// small that its reciprocal is not finite gives 0.
std::int32_t Bigyo::addGeometry(const Jy::PureString& name, std::int32_t planeCount, float backgroundRate,
                                float foregroundRate, bool loop) {
  GeometryNode& group = groups.add();
  group.name = name;
  // Planes are numbered with two digits.
  if (planeCount > maxPlanes) {
    JY_LOG(Physics::log_physics, Jy::logError, "gadget \"%n\" asks for %n planes; it gets %n", name,
           planeCount, maxPlanes);
    planeCount = maxPlanes;
  }
  for (std::int32_t i = 0; i < planeCount; ++i) group.planes.add();
  // A rate of 0 or below (or none) gives period 0: those pictures stand
  // still, and the saved record keeps finite periods.
  const auto period = [](float rate) {
    return rate > 0.0f && std::isfinite(1.0f / rate) ? 1.0f / rate : 0.0f;
  };
  group.backgroundPeriod = period(backgroundRate);
  group.foregroundPeriod = period(foregroundRate);
  group.loop = loop;
  return groups.count - 1;
}

// The directory is prefixed with no separator added, and the file stands alone when there is no
// owner.
Jy::String Bigyo::picturePath(const Jy::PureString& file) const {
  Jy::String path;
  path.format(
      "%n%n",
      owner != nullptr ? static_cast<const Jy::PureString&>(owner->graphicsDirectory) : Jy::PureString(""),
      file);
  return path;
}

void Bigyo::addBackground(const Jy::PureString& file) {
  if (groups.count == 0) return;
  // Stores the repository's entry for the picture; `initialize_` turns the entries into textures.
  groups[groups.count - 1].backgrounds.add(Jy::bitmapRepository.addTexture(picturePath(file), false));
}

void Bigyo::addForeground(const Jy::PureString& file) {
  if (groups.count == 0) return;
  groups[groups.count - 1].foregrounds.add(Jy::bitmapRepository.addTexture(picturePath(file), false));
}

bool Bigyo::initialize_(Jy::UploadRepository& uploads) {
  if (owner == nullptr) {
    JY_LOG(Physics::log_physics, Jy::logError, "a gadget was never added to its table");
    return false;
  }
  std::int32_t materialCount = 0;
  for (GeometryNode& group : groups) {
    for (std::int32_t p = 0; p < group.planes.count; ++p) {
      char suffix[16];
      // For example, group "score" plane 3 gives the node name "score_03".
      std::snprintf(suffix, sizeof(suffix), "_%02d", static_cast<int>(p));
      Jy::String name(group.name);
      name += Jy::PureString(suffix);
      Jy::Fp::Space* node = owner->requireNode(owner->tableModel, name);
      if (node == nullptr) return false;
      if (planeMaterial(*node) == nullptr) return owner->refuse("a gadget plane has no effect material");
      group.planes[p].node = node;
    }
    // One material per plane index, as many as the largest group has planes.
    if (group.planes.count > materialCount) materialCount = group.planes.count;
  }
  materials.removeAll();
  if (materialCount == 0) return true;
  // The first group's plane 0 material is used itself as materials[0], and each other index gets a
  // clone of it.
  Jy::EffectMaterial* first = planeMaterial(*groups[0].planes[0].node);
  if (first == nullptr) return owner->refuse("the gadget's first group has no planes");
  materials.add() = first;
  textureParameter = first->findParameterIndexByName(Jy::PureString("textureSampler"));
  secondTextureParameter = first->findParameterIndexByName(Jy::PureString("texture2Sampler"));
  // The original textures are kept so that `reset` can put them back.
  if (textureParameter >= 0) firstTexture = first->parameters[textureParameter].texture;
  if (secondTextureParameter >= 0) firstSecondTexture = first->parameters[secondTextureParameter].texture;
  for (std::int32_t i = 1; i < materialCount; ++i) {
    auto* copy = static_cast<Jy::EffectMaterial*>(first->clone());
    Jy::materialRepository.add(*copy, false);
    materials.add() = copy;
  }
  for (GeometryNode& group : groups) {
    for (std::int32_t p = 0; p < group.planes.count; ++p) {
      Plane& plane = group.planes[p];
      // Each plane at index p, in every group, shares materials[p], so shown textures are valid
      // only for the visible group, and `showGroup` rewrites them.
      plane.node->renderable->surface(0).setMaterial(*materials[p]);
      plane.node->setVisible(false);
      plane.playing = false;
      plane.picture = 0;
      plane.time = 0.0f;
    }
    // Entries absent from the repository become null textures, keeping texture indices aligned
    // with picture numbers; found textures are queued for upload.
    const auto resolve = [&uploads](const Jy::DynamicArray<std::int32_t>& entries,
                                    Jy::DynamicArray<Jy::SharedPointer<Jy::Texture>>& textures) {
      textures.removeAll();
      for (const std::int32_t entry : entries) {
        Jy::Texture* texture =
            Jy::bitmapRepository.hasTexture(entry) ? Jy::bitmapRepository.texture(entry) : nullptr;
        textures.add() = texture;
        if (texture != nullptr) uploads.add(*texture);
      }
    };
    resolve(group.backgrounds, group.backgroundTextures);
    resolve(group.foregrounds, group.foregroundTextures);
    group.backgroundPicture = 0;
    group.backgroundTime = 0.0f;
  }
  // Every plane was just hidden, so no group is visible.
  visibleGroup = -1;
  return true;
}

void Bigyo::applyTextures(const GeometryNode& group, std::int32_t p) {
  // Guards plane indices that have no material.
  if (p >= materials.count) return;
  Jy::EffectMaterial& material = *materials[p];
  const Plane& plane = group.planes[p];
  // A group with no pictures shows none.
  Jy::Texture* foreground = plane.picture < group.foregroundTextures.count
                                ? group.foregroundTextures[plane.picture].get()
                                : nullptr;
  // With backgrounds and both samplers, the background goes to the first sampler and the
  // foreground to the second; with only the first sampler, the foreground alone is shown.
  if (group.backgroundTextures.count > 0) {
    if (secondTextureParameter >= 0 && textureParameter >= 0) {
      material.setParameterValue(textureParameter, group.backgroundTextures[group.backgroundPicture].get());
      material.setParameterValue(secondTextureParameter, foreground);
    } else if (textureParameter >= 0) {
      material.setParameterValue(textureParameter, foreground);
    }
    return;
  }
  // Without backgrounds the foreground goes to both samplers, and a null foreground clears them.
  if (textureParameter >= 0) material.setParameterValue(textureParameter, foreground);
  if (secondTextureParameter >= 0) material.setParameterValue(secondTextureParameter, foreground);
}

void Bigyo::showGroup(std::int32_t index, bool visible) {
  GeometryNode& group = groups[index];
  for (std::int32_t p = 0; p < group.planes.count; ++p) {
    if (group.planes[p].node != nullptr) group.planes[p].node->setVisible(visible);
    // Hiding leaves the materials alone; showing must rewrite them because other groups share
    // them.
    if (visible) applyTextures(group, p);
  }
}

void Bigyo::setVisibleGeometry(std::int32_t group) {
  // Asking for the group already shown does nothing, so its textures are not reapplied; -1 hides
  // every group.
  if (group == visibleGroup) return;
  if (group < -1 || group >= groups.count) {
    JY_LOG(Physics::log_physics, Jy::logError, "gadget group %n does not exist; ignored", group);
    return;
  }
  if (visibleGroup >= 0) showGroup(visibleGroup, false);
  visibleGroup = group;
  if (visibleGroup >= 0) showGroup(visibleGroup, true);
}

void Bigyo::play(std::int32_t plane) {
  if (visibleGroup < 0 || plane < 0 || plane >= groups[visibleGroup].planes.count) {
    JY_LOG(Physics::log_physics, Jy::logError, "gadget plane %n of group %n cannot play; ignored", plane,
           visibleGroup);
    return;
  }
  // Playing starts from the plane's current picture and time; `reset` puts them back to 0.
  groups[visibleGroup].planes[plane].playing = true;
}

void Bigyo::reset(std::int32_t index) {
  // An index out of range is ignored, and the group's background state is not touched.
  if (index < 0 || index >= groups.count) return;
  for (Plane& plane : groups[index].planes) {
    plane.picture = 0;
    plane.time = 0.0f;
    plane.playing = false;
  }
}

void Bigyo::reset() {
  for (std::int32_t i = 0; i < groups.count; ++i) {
    groups[i].backgroundPicture = 0;
    groups[i].backgroundTime = 0.0f;
    reset(i);
  }
  // Hides the visible group, then puts back on every material the textures captured in
  // `initialize_`.
  setVisibleGeometry(-1);
  for (const Jy::SharedPointer<Jy::EffectMaterial>& material : materials) {
    if (textureParameter >= 0) material->setParameterValue(textureParameter, firstTexture.get());
    if (secondTextureParameter >= 0)
      material->setParameterValue(secondTextureParameter, firstSecondTexture.get());
  }
}

void Bigyo::process(float dt) {
  if (visibleGroup < 0) return;
  GeometryNode& group = groups[visibleGroup];
  const std::int32_t backgrounds = group.backgrounds.count;
  // A background period of 0 stands still.
  if (!(dt >= 0.0f)) dt = 0.0f;
  if (backgrounds > 0 && group.backgroundPeriod > 0.0f) {
    group.backgroundTime += dt;
    const std::int64_t steps = takePeriods(group.backgroundTime, group.backgroundPeriod);
    // Steps wrap around the background count, e.g. picture 2 of 3 plus 2 steps gives 1.
    group.backgroundPicture = static_cast<std::int32_t>((group.backgroundPicture + steps) % backgrounds);
  }
  const std::int32_t n = group.foregrounds.count;
  for (Plane& plane : group.planes) {
    if (!plane.playing) continue;
    if (!(group.foregroundPeriod > 0.0f) || n == 0) {
      // Nothing to show or no rate to show it at: the plane rests.
      plane.playing = false;
      continue;
    }
    plane.time += dt;
    const std::int64_t picture = plane.picture + takePeriods(plane.time, group.foregroundPeriod);
    // A picture past the last is set to 0 for the moment and then replaced below.
    plane.picture = static_cast<std::int32_t>(picture < n ? picture : 0);
    if (picture >= n) {
      // Picture 0 opens the loop and is not shown again.
      if (group.loop && n >= 2) {
        // For example, with 4 pictures, picture 4 gives 1 and picture 5 gives 2, so the loop runs
        // 1, 2, 3, 1, 2, 3.
        plane.picture = static_cast<std::int32_t>(1 + (picture - 1) % (n - 1));
      } else {
        // Without looping (or with one picture) the plane holds its last picture and stops.
        plane.picture = n - 1;
        plane.playing = false;
      }
    }
  }
  // Every plane of the visible group is rewritten on each call, whether or not its picture
  // changed.
  for (std::int32_t p = 0; p < group.planes.count; ++p) applyTextures(group, p);
}

std::int32_t Bigyo::stateSize() const {
  // 4 bytes for the visible group, then the records of each group; a record loads only into the
  // same group and plane layout.
  std::int32_t size = 4;
  for (const GeometryNode& group : groups) size += group.planes.count * planeRecord + groupRecord;
  return size;
}

void Bigyo::saveState(Jy::OutputStream& out) const {
  std::vector<std::uint8_t> record;
  record.reserve(static_cast<std::size_t>(stateSize()));
  // Signed values are cast, so -1 is written as all ones and reads back as -1.
  putBe32(record, static_cast<std::uint32_t>(visibleGroup));
  for (const GeometryNode& group : groups) {
    for (const Plane& plane : group.planes) {
      putBe32(record, static_cast<std::uint32_t>(plane.picture));
      putBe32(record, std::bit_cast<std::uint32_t>(plane.time));
      record.push_back(plane.playing ? 1 : 0);
    }
    putBe32(record, std::bit_cast<std::uint32_t>(group.backgroundPeriod));
    putBe32(record, std::bit_cast<std::uint32_t>(group.foregroundPeriod));
    record.push_back(group.loop ? 1 : 0);
    putBe32(record, static_cast<std::uint32_t>(group.backgroundPicture));
    putBe32(record, std::bit_cast<std::uint32_t>(group.backgroundTime));
  }
  out.writeSafe(record.data(), static_cast<std::int32_t>(record.size()));
}

bool Bigyo::loadState(Jy::InputStream& in) {
  // The buffer is sized from the current layout, and a short read is refused.
  std::vector<std::uint8_t> record(static_cast<std::size_t>(stateSize()));
  const auto size = static_cast<std::int32_t>(record.size());
  if (in.read_(record.data(), size) != size) return false;
  // Checked whole first, so that a bad record changes nothing.
  const std::uint8_t* p = record.data();
  const auto visible = static_cast<std::int32_t>(getBe32(p));
  if (visible < -1 || visible >= groups.count) return false;
  for (const GeometryNode& group : groups) {
    for (std::int32_t i = 0; i < group.planes.count; ++i) {
      const auto picture = static_cast<std::int32_t>(getBe32(p));
      const float time = std::bit_cast<float>(getBe32(p));
      // Skips the playing byte, which needs no check.
      ++p;
      // Picture 0 is accepted even when a group has no foregrounds.
      if (picture < 0 || (picture > 0 && picture >= group.foregrounds.count) || !std::isfinite(time))
        return false;
    }
    // A braced list evaluates left to right, so the background period is read before the
    // foreground period, as written.
    const float periods[2] = {std::bit_cast<float>(getBe32(p)), std::bit_cast<float>(getBe32(p))};
    // Skips the loop byte.
    ++p;
    const auto background = static_cast<std::int32_t>(getBe32(p));
    const float backgroundTime = std::bit_cast<float>(getBe32(p));
    for (const float period : periods) {
      // Periods must be finite and not below 0, as `addGeometry` makes them; the negated test also
      // refuses NaN.
      if (!(period >= 0.0f) || !std::isfinite(period)) return false;
    }
    if (background < 0 || (background > 0 && background >= group.backgrounds.count) ||
        !std::isfinite(backgroundTime))
      return false;
  }
  // Second pass from the start, now assigning; the visible-group word is read again and dropped.
  p = record.data();
  getBe32(p);
  for (GeometryNode& group : groups) {
    for (Plane& plane : group.planes) {
      plane.picture = static_cast<std::int32_t>(getBe32(p));
      plane.time = std::bit_cast<float>(getBe32(p));
      plane.playing = *p++ != 0;
    }
    group.backgroundPeriod = std::bit_cast<float>(getBe32(p));
    group.foregroundPeriod = std::bit_cast<float>(getBe32(p));
    group.loop = *p++ != 0;
    group.backgroundPicture = static_cast<std::int32_t>(getBe32(p));
    group.backgroundTime = std::bit_cast<float>(getBe32(p));
  }
  // As if nothing had been visible: the saved group shows, nothing hides.
  visibleGroup = visible;
  // Showing also applies the loaded pictures to the shared materials.
  if (visibleGroup >= 0) showGroup(visibleGroup, true);
  return true;
}
