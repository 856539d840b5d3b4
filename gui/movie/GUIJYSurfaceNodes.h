#pragma once

#include <cstdint>

#include "gui/GUIJYTexture.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "jy/core/Matrix.h"

namespace Jy {
class EffectMaterial;
namespace Fp {
class Transformable;
class Transformable_MaxRectangle;
}  // namespace Fp
}  // namespace Jy

// The surface nodes live inside a model node and bind one engine object of
// its model by name while shown: a space, a material, a textured plane, a
// rectangle. A name the model lacks leaves the node bound to nothing (logged
// once per node), and it writes nothing then. Structure entries of their
// groups become children that are never initialised or shown.

// The segment parameter of the nearest hit of point + t x vector on a
// space: a rectangle shape's own test, else its mesh's; 2 (no hit) for
// anything else. Below 1.5 is a hit.
float IntersectSpaceSegment(const Jy::Fp::Transformable* space, const Jy::Point3_float& point,
                            const Jy::Vector3_float& vector);

// The render-priority rule of nodes that bind a material: a property of at
// least `threshold` is put on the material, otherwise the property takes the
// material's priority.
void ApplyRenderPriority(Jy::EffectMaterial* material, std::int32_t& property, std::int32_t threshold);

// A space of the parent's model ("SpaceName"; empty: the root) whose
// visibility and render priority the GUI controls. "Hidden" starts it
// invisible and out of its parent's visibility changes.
class cGUIJYSpaceOwnerNode : public cGUIJYMovieNode {
  RTI_DECLARE_CLASS_KIND(cGUIJYSpaceOwnerNode, tGUIMovieNodeClassRTI)

 public:
  cGUIJYSpaceOwnerNode() : cGUIJYMovieNode(kKindSpaceOwner, kFlagVisible) {}

  void Initialize(cGUIJYMovieNode* parent, cGraphicsLib*) override { mParent = parent; }
  cGUIJYMovieNode* Clone(cGUIJYMovieNode* parent) const override;
  void PostInitialize() override;
  void Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void Process(float) override {}
  void ValidateWorldMatrix() override {}
  void Hide(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void SetVisibility(bool visible) override;

  // A mesh's surface material, a particle emitter's material, else null.
  Jy::EffectMaterial* GetMaterial(std::int32_t surface) const;
  void SetSpaceName(const Jy::PureString& name) { mSpaceName = name; }
  Jy::Fp::Transformable* GetSpace() const { return mSpace; }

  std::int32_t mRenderPriority = -1;
  bool mHidden = false;

 private:
  cGUIJYMovieNode* mParent = nullptr;
  Jy::IString mSpaceName;
  Jy::Fp::Transformable* mSpace = nullptr;
  bool mLoggedMissing = false;
};

// A material of the parent's model ("Material") whose colour, saturation and
// render priority the description sets at Show.
class cGUIJYMaterialNode : public cGUIJYMovieNode {
  RTI_DECLARE_CLASS_KIND(cGUIJYMaterialNode, tGUIMovieNodeClassRTI)

 public:
  cGUIJYMaterialNode() : cGUIJYMovieNode(kKindMaterial, kFlagVisible) {}

  void Initialize(cGUIJYMovieNode* parent, cGraphicsLib*) override { mParent = parent; }
  cGUIJYMovieNode* Clone(cGUIJYMovieNode* parent) const override;
  void PostInitialize() override {}
  // A missing material, or a colour without a "color" parameter, is logged
  // once; nothing is written through it.
  void Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void Process(float) override {}
  void ValidateWorldMatrix() override {}
  void Hide(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void SetVisibility(bool visible) override { SetFlag(kFlagVisible, visible); }

  void SetMaterialName(const Jy::PureString& name) { mMaterialName = name; }
  Jy::EffectMaterial* GetMaterial() const { return mMaterial; }

  std::int32_t mRenderPriority = -1;
  std::int32_t mColor = -1;
  float mSaturation = -1.0f;

 private:
  cGUIJYMovieNode* mParent = nullptr;
  Jy::IString mMaterialName;
  Jy::EffectMaterial* mMaterial = nullptr;
  bool mLoggedMissing = false;
  bool mLoggedColor = false;
};

// A mesh space of the parent's model ("Plane"; empty: the root) whose
// texture the GUI swaps at run time. Its texture state: 0 the model's own
// texture, 1 the default texture ("DefaultTextureName"), 2 the texture a
// caller set, put on as soon as it has loaded.
class cGUIJYPlaneNode : public cGUIJYMovieNode {
  RTI_DECLARE_CLASS_KIND(cGUIJYPlaneNode, tGUIMovieNodeClassRTI)

 public:
  static constexpr std::int32_t kStateModel = 0;
  static constexpr std::int32_t kStateDefault = 1;
  static constexpr std::int32_t kStateCurrent = 2;

  cGUIJYPlaneNode() : cGUIJYMovieNode(kKindPlane, kFlagProcessed | kFlagVisible) {}
  ~cGUIJYPlaneNode() override;

  void Initialize(cGUIJYMovieNode* parent, cGraphicsLib* lib) override;
  cGUIJYMovieNode* Clone(cGUIJYMovieNode* parent) const override;
  void PostInitialize() override;
  void Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void Process(float dt) override;
  void ValidateWorldMatrix() override {}
  void Hide(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void SetVisibility(bool visible) override;

  Jy::EffectMaterial* GetMaterial(std::int32_t surface) const;
  bool HasSurface(std::int32_t surface) const;
  // The caller keeps the texture; null shows the default.
  void SetTexture(cGUIJYTexture* texture);
  void SetDefaultTexture(bool force);
  void SetOriginalTexture(bool force);
  // The default texture, or the model's own without one.
  cGUIJYTexture* GetDefaultTexture() const;

  // A texture file of the GUI's graphics folder, loaded now; one that cannot
  // be loaded leaves the node without a default, logged.
  void SetDefaultTextureName(const Jy::PureString& name);
  void SetPlaneName(const Jy::PureString& name) { mPlaneName = name; }
  std::int32_t GetTextureState() const { return mState; }
  cGUIJYTexture* GetCurrentTexture() const { return mCurrent; }
  Jy::Fp::Transformable* GetSpace() const { return mSpace; }

  std::int32_t mRenderPriority = -1;
  bool mHidden = false;

 private:
  // Puts the texture on surface 0 of the bound plane.
  void Put(const cGUIJYTexture& texture) const;

  Jy::IString mPlaneName;
  Jy::Fp::Transformable* mSpace = nullptr;
  cGUIJYMovieNode* mParent = nullptr;
  cGUIJYTexture mModelTexture;
  cGUIJYTexture* mDefault = nullptr;
  // The library the default waits in for its upload.
  cGraphicsLib* mLib = nullptr;
  cGUIJYTexture* mCurrent = nullptr;
  std::int32_t mState = kStateModel;
  bool mLoggedMissing = false;
};

// A rectangle shape of the parent's model ("Rectangle") for touch hit tests
// and layout.
class cGUIJYRectangleAreaNode : public cGUIJYMovieNode {
  RTI_DECLARE_CLASS_KIND(cGUIJYRectangleAreaNode, tGUIMovieNodeClassRTI)

 public:
  cGUIJYRectangleAreaNode() : cGUIJYMovieNode(kKindRectangleArea, kFlagVisible) {}

  void Initialize(cGUIJYMovieNode* parent, cGraphicsLib*) override { mParent = parent; }
  cGUIJYMovieNode* Clone(cGUIJYMovieNode* parent) const override;
  void PostInitialize() override {}
  void Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void Process(float) override {}
  void ValidateWorldMatrix() override {}
  void Hide(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void SetVisibility(bool) override {}

  // Unbound: 0.
  float GetWidth() const;
  float GetHeight() const;
  // The segment parameter of the nearest hit; 1.5 (no hit) while unbound.
  float IntersectSegmentMin(const Jy::Point3_float& point, const Jy::Vector3_float& vector) const;
  // point + t·vector in the rectangle's local coordinates (unbound: the
  // point itself).
  Jy::Point3_float GetDistance(const Jy::Point3_float& point, const Jy::Vector3_float& vector, float t) const;

  void SetRectangleName(const Jy::PureString& name) { mRectangleName = name; }
  Jy::Fp::Transformable_MaxRectangle* GetRectangle() const { return mRectangle; }

 private:
  Jy::IString mRectangleName;
  Jy::Fp::Transformable_MaxRectangle* mRectangle = nullptr;
  cGUIJYMovieNode* mParent = nullptr;
  bool mLoggedMissing = false;
};

// The corners of a rectangle shape ("Rectangle") that bound the fade ramps
// scrolling lists put on their items: each factor pair is a fraction of the
// rectangle from its top-left corner (x right, y down).
class cGUIJYClipAreaNode : public cGUIJYMovieNode {
  RTI_DECLARE_CLASS_KIND(cGUIJYClipAreaNode, tGUIMovieNodeClassRTI)

 public:
  // Top-left from, top-left to, bottom-right from, bottom-right to.
  static constexpr std::int32_t kCorners = 4;

  cGUIJYClipAreaNode() : cGUIJYMovieNode(kKindClipArea, kFlagVisible) {}

  void Initialize(cGUIJYMovieNode* parent, cGraphicsLib*) override { mParent = parent; }
  cGUIJYMovieNode* Clone(cGUIJYMovieNode* parent) const override;
  void PostInitialize() override {}
  void Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void Process(float) override {}
  // Recomputes the corners when the parent moved.
  void ValidateWorldMatrix() override;
  void Hide(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void SetVisibility(bool) override {}

  // The corners from the rectangle's current size and world matrix.
  void OnWorldMatrixChanged();

  void SetRectangleName(const Jy::PureString& name) { mRectangleName = name; }
  const Jy::Point3_float& GetLocalCorner(std::int32_t i) const { return mLocal[i]; }
  const Jy::Point3_float& GetWorldCorner(std::int32_t i) const { return mWorld[i]; }
  Jy::Fp::Transformable_MaxRectangle* GetRectangle() const { return mRectangle; }

  // The (x, y) factor pairs in corner order.
  float mTopLeftFromX = -0.05f;
  float mTopLeftFromY = -0.05f;
  float mTopLeftToX = 0.0f;
  float mTopLeftToY = 0.0f;
  float mBottomRightFromX = 1.0f;
  float mBottomRightFromY = 1.0f;
  float mBottomRightToX = 1.05f;
  float mBottomRightToY = 1.05f;

 private:
  Jy::Fp::Transformable_MaxRectangle* mRectangle = nullptr;
  cGUIJYMovieNode* mParent = nullptr;
  Jy::IString mRectangleName;
  Jy::Point3_float mLocal[kCorners] = {};
  Jy::Point3_float mWorld[kCorners] = {};
  bool mLoggedMissing = false;
};
