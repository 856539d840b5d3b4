#pragma once

// A frame-animated gadget: groups of flat planes of the table model whose
// textures change picture by picture. Each group shows on every plane a
// sequence of foreground pictures, optionally over a shared sequence of
// background pictures, at fixed rates, once or looping (picture 0 opens the
// loop and is shown once). At most one group is visible.
//
//     Bigyo gadget;                         // the script's gadget owns it
//     gadget.addGeometry("cell", 4, 0.0f, 10.0f, true);
//     gadget.addForeground("cell0.jyt");    // ... one per picture
//     table.add(gadget);                    // before the host initialises
//     ...
//     gadget.setVisibleGeometry(0);
//     gadget.play(2);                       // the host steps it each frame
//
// The planes of group "cell" are the nodes cell_00, cell_01, ...; plane p of
// every group draws with material p, a copy of the first plane's material.

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/render/Texture.h"
#include "jy/scene/EffectMaterial.h"

class Table;

namespace Jy {
class InputStream;
class OutputStream;
class UploadRepository;
namespace Fp {
class Space;
}  // namespace Fp
}  // namespace Jy

class Bigyo {
 public:
  static constexpr std::int32_t maxPlanes = 100;
  struct Plane {
    Jy::Fp::Space* node = nullptr;
    std::int32_t picture = 0;
    float time = 0.0f;
    bool playing = false;
  };

  struct GeometryNode {
    Jy::String name;
    Jy::DynamicArray<Plane> planes;
    // Bitmap-repository entries, in order, and their textures once the
    // gadget is initialised.
    Jy::DynamicArray<std::int32_t> backgrounds;
    Jy::DynamicArray<std::int32_t> foregrounds;
    Jy::DynamicArray<Jy::SharedPointer<Jy::Texture>> backgroundTextures;
    Jy::DynamicArray<Jy::SharedPointer<Jy::Texture>> foregroundTextures;
    // Seconds per picture; a background period of 0 stands still.
    float backgroundPeriod = 0.0f;
    float foregroundPeriod = 0.0f;
    bool loop = false;
    std::int32_t backgroundPicture = 0;
    float backgroundTime = 0.0f;
  };

  // Set by Table::add.
  Table* owner = nullptr;
  Jy::DynamicArray<GeometryNode> groups;
  Jy::DynamicArray<Jy::SharedPointer<Jy::EffectMaterial>> materials;
  std::int32_t textureParameter = -1;
  std::int32_t secondTextureParameter = -1;
  Jy::SharedPointer<Jy::Texture> firstTexture;
  Jy::SharedPointer<Jy::Texture> firstSecondTexture;
  std::int32_t visibleGroup = -1;

  Bigyo() = default;
  Bigyo(const Bigyo&) = delete;
  Bigyo& operator=(const Bigyo&) = delete;
  ~Bigyo();

  // Rates in pictures per second (0 or below: the pictures stand still); at
  // most maxPlanes planes. The group's index.
  std::int32_t addGeometry(const Jy::PureString& name, std::int32_t planeCount, float backgroundRate,
                           float foregroundRate, bool loop);
  // A picture below the owner's graphics folder, appended to the last group.
  void addBackground(const Jy::PureString& file);
  void addForeground(const Jy::PureString& file);
  // Binds the planes and their materials and queues the pictures. False
  // when the owner's downloaded table lacks a plane.
  bool initialize_(Jy::UploadRepository& uploads);
  void setVisibleGeometry(std::int32_t group);
  // Ignored without a visible group or for a plane it does not have.
  void play(std::int32_t plane);
  void reset();
  void reset(std::int32_t group);
  void process(float dt);
  // Big-endian: the visible group, every plane's picture, time and playing
  // flag and every group's periods, loop, background picture and time.
  void saveState(Jy::OutputStream& out) const;
  // False, with nothing changed, when the record does not fit the groups.
  bool loadState(Jy::InputStream& in);
  // Bytes of the record.
  std::int32_t stateSize() const;

 private:
  void applyTextures(const GeometryNode& group, std::int32_t plane);
  void showGroup(std::int32_t group, bool visible);
  Jy::String picturePath(const Jy::PureString& file) const;
};
