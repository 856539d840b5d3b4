/*
 * Binds, while a movie node is shown, one engine object of its parent model by name (a space, a
 * material, a textured plane or a rectangle) and releases it at Hide. Each node's Show first marks
 * it shown, then finds the object through bindSpace or the model's material search, then applies
 * the description's render priority, visibility, colour or texture to it; Hide writes the priority
 * remembered at Show back and clears the binding. The free helpers share the type checks that turn
 * a space or material into a mesh material, an effect material or a rectangle, giving null for any
 * other kind. The plane node keeps a texture state across SetTexture, Process and its default and
 * original setters, and the clip area turns its factor pairs into local and world corners whenever
 * it binds or its parent moves.
 */
#include "gui/movie/GUIJYSurfaceNodes.h"

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/movie/GUIJYModelNode.h"
#include "jy/render/BitmapRepository.h"
#include "jy/scene/EffectElementParticleEmitter.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/GuideShapes.h"
#include "jy/scene/Model.h"
#include "jy/scene/ParticleEmitter.h"
#include "jy/scene/TransformableMesh.h"

namespace {

// Null for a null material and for any material that is not an effect material, so callers need
// only one null check.
Jy::EffectMaterial* asEffect(Jy::Material* material) {
  if (material == nullptr || !material->isInstanceOf(Jy::EffectMaterial::staticTypeInfo())) return nullptr;
  return static_cast<Jy::EffectMaterial*>(material);
}

// Null unless the space is a mesh space whose mesh exists and has the surface; this rejects
// negative indices and indices at or past nSurfaces.
Jy::EffectMaterial* meshMaterial(Jy::Fp::Space* space, std::int32_t surface) {
  if (space == nullptr || !space->isInstanceOf(Jy::Fp::Transformable_Mesh::staticTypeInfo())) return nullptr;
  const Jy::Fp::Mesh* mesh = static_cast<Jy::Fp::Transformable_Mesh*>(space)->mesh();
  if (mesh == nullptr || surface < 0 || surface >= mesh->nSurfaces()) return nullptr;
  return asEffect(mesh->surface(surface).material());
}

// The parent's named space (or its model's root for an empty name); null,
// logged once per node, when the model has none.
Jy::Fp::Transformable* bindSpace(cGUIJYMovieNode* parent, const Jy::IString& name, bool rootWhenEmpty,
                                 const Jy::IString& node, bool& logged) {
  // A parent that is not a model node gives null here, so the node binds nothing and logs as for a
  // missing name.
  const cGUIJYModelNode* model = cGUIJYModelNode::AsModelNode(parent);
  Jy::Fp::Transformable* space = nullptr;
  if (model != nullptr)
    space = rootWhenEmpty ? model->FindSpaceOrRoot(name.view()) : model->FindSpaceByName(name.view());
  // The flag is the node's own member, so each node logs at most once over all its Show calls; the
  // plane node shares this flag with its "no plane" message.
  if (space == nullptr && !logged) {
    JY_LOG(log_gui, Jy::logError, "the movie node \"%n\" finds no space \"%n\": it binds nothing", node,
           name);
    logged = true;
  }
  return space;
}

}  // namespace

float IntersectSpaceSegment(const Jy::Fp::Transformable* space, const Jy::Point3_float& point,
                            const Jy::Vector3_float& vector) {
  // A miss must be at least 1.5, the no-hit threshold callers test; 2 stays clear of it.
  constexpr float kMiss = 2.0f;
  if (space == nullptr) return kMiss;
  if (space->isInstanceOf(Jy::Fp::Transformable_MaxRectangle::staticTypeInfo()))
    return static_cast<const Jy::Fp::Transformable_MaxRectangle*>(space)->intersectSegmentMin(point, vector);
  if (!space->isInstanceOf(Jy::Fp::Transformable_Mesh::staticTypeInfo())) return kMiss;
  const Jy::Fp::Mesh* mesh = static_cast<const Jy::Fp::Transformable_Mesh*>(space)->mesh();
  if (mesh == nullptr) return kMiss;
  // The mesh test reports the hit surface through this pointer; only the returned parameter is
  // used.
  const Jy::Fp::RenderableSurface* hit = nullptr;
  return mesh->intersectSegmentMin(*space, point, vector, hit);
}

void ApplyRenderPriority(Jy::EffectMaterial* material, std::int32_t& property, std::int32_t threshold) {
  if (material == nullptr) return;
  // Example: with threshold 1, a property of 3 sets the material to 3, while the default -1 is
  // replaced by the material's current priority, say 5; Hide then writes 5 back, undoing any
  // change made while shown.
  if (property >= threshold) {
    material->renderPriority = property;
  } else {
    property = material->renderPriority;
  }
}

// ---------------------------------------------------------------- space owner

void cGUIJYSpaceOwnerNode::InitClass(cClassRTIBase* rti, cGUIJYSpaceOwnerNode*) {
  RTI_ADD_PARENT(rti, cGUIJYMovieNode);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYSpaceOwnerNode, "SpaceName", SetSpaceName);
  RTI_ADD_PROPERTY(rti, cGUIJYSpaceOwnerNode, "RenderPriority", mRenderPriority);
  RTI_ADD_PROPERTY(rti, cGUIJYSpaceOwnerNode, "Hidden", mHidden);
}

// Copies the description only; the binding and the log flags start fresh, and the copy binds at
// its own Show.
cGUIJYMovieNode* cGUIJYSpaceOwnerNode::Clone(cGUIJYMovieNode* parent) const {
  auto* copy = new cGUIJYSpaceOwnerNode;
  copy->mName = mName;
  copy->mParent = parent;
  copy->mSpaceName = mSpaceName;
  copy->mRenderPriority = mRenderPriority;
  return copy;
}

// Clearing kFlagVisible starts the node invisible; kFlagHiddenByConfig records that the
// description asked for it.
void cGUIJYSpaceOwnerNode::PostInitialize() {
  if (!mHidden) return;
  SetFlag(kFlagVisible, false);
  SetFlag(kFlagHiddenByConfig, true);
}

Jy::EffectMaterial* cGUIJYSpaceOwnerNode::GetMaterial(std::int32_t surface) const {
  if (mSpace == nullptr) return nullptr;
  // A particle emitter carries one material, so the surface index matters only for mesh spaces.
  if (mSpace->isInstanceOf(Jy::Fp::EffectElement_ParticleEmitter::staticTypeInfo())) {
    const Jy::Fp::ParticleEmitter* emitter =
        static_cast<Jy::Fp::EffectElement_ParticleEmitter*>(mSpace)->emitter();
    return emitter != nullptr ? asEffect(emitter->material()) : nullptr;
  }
  return meshMaterial(mSpace, surface);
}

void cGUIJYSpaceOwnerNode::Show(cGraphicsLib*, Jy::Fp::Scene*) {
  // Marked shown before binding, so the visibility applied below and any later SetVisibility reach
  // the space.
  SetFlag(kFlagShown, true);
  mSpace = bindSpace(mParent, mSpaceName, true, mName, mLoggedMissing);
  // The priority is read or written through surface 0 only; without an effect material there the
  // property stays as it is.
  ApplyRenderPriority(GetMaterial(0), mRenderPriority, 1);
  ApplyVisibility(mSpace, IsVisible());
}

void cGUIJYSpaceOwnerNode::Hide(cGraphicsLib*, Jy::Fp::Scene*) {
  // Writes back the priority remembered at Show before the binding is dropped.
  if (Jy::EffectMaterial* material = GetMaterial(0)) material->renderPriority = mRenderPriority;
  mSpace = nullptr;
  // A node hidden by its description goes invisible again, so the next Show starts it hidden
  // whatever a caller set meanwhile.
  if (mHidden) SetFlag(kFlagVisible, false);
  SetFlag(kFlagShown, false);
}

void cGUIJYSpaceOwnerNode::SetVisibility(bool visible) {
  SetFlag(kFlagVisible, visible);
  // While hidden only the flag is kept; Show applies it once the space is bound.
  if (IsShown()) ApplyVisibility(mSpace, visible);
}

// ---------------------------------------------------------------- material

void cGUIJYMaterialNode::InitClass(cClassRTIBase* rti, cGUIJYMaterialNode*) {
  RTI_ADD_PARENT(rti, cGUIJYMovieNode);
  RTI_ADD_PROPERTY(rti, cGUIJYMaterialNode, "Color", mColor);
  RTI_ADD_PROPERTY(rti, cGUIJYMaterialNode, "RenderPriority", mRenderPriority);
  RTI_ADD_PROPERTY(rti, cGUIJYMaterialNode, "Saturation", mSaturation);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYMaterialNode, "Material", SetMaterialName);
}

cGUIJYMovieNode* cGUIJYMaterialNode::Clone(cGUIJYMovieNode* parent) const {
  auto* copy = new cGUIJYMaterialNode;
  copy->mName = mName;
  copy->mParent = parent;
  copy->mMaterialName = mMaterialName;
  copy->mColor = mColor;
  copy->mRenderPriority = mRenderPriority;
  copy->mSaturation = mSaturation;
  return copy;
}

void cGUIJYMaterialNode::Show(cGraphicsLib*, Jy::Fp::Scene*) {
  SetFlag(kFlagShown, true);
  const cGUIJYModelNode* owner = cGUIJYModelNode::AsModelNode(mParent);
  const Jy::Fp::Model* model = owner != nullptr ? owner->GetModel() : nullptr;
  // Only effect materials bind; a model node without a model leaves the node unbound as for a
  // missing name.
  mMaterial = model != nullptr ? asEffect(model->findMaterialByName(mMaterialName.view())) : nullptr;
  if (mMaterial == nullptr) {
    if (!mLoggedMissing)
      JY_LOG(log_gui, Jy::logError, "the movie node \"%n\" finds no material \"%n\": it binds nothing", mName,
             mMaterialName);
    mLoggedMissing = true;
    return;
  }
  // The threshold is 0 here, so a "RenderPriority" of 0 is written to the material, unlike in the
  // space and plane nodes.
  ApplyRenderPriority(mMaterial, mRenderPriority, 0);
  // -1 means no colour was given. Otherwise the low three bytes are red, green and blue: 0xFF8000
  // gives (1, 0.502, 0); the top byte is not read.
  if (mColor != -1) {
    const std::int32_t index = mMaterial->findParameterIndexByName("color");
    if (index < 0) {
      if (!mLoggedColor)
        JY_LOG(log_gui, Jy::logError, "the material \"%n\" of the movie node \"%n\" has no \"color\"",
               mMaterialName, mName);
      mLoggedColor = true;
    } else {
      const auto channel = [this](int shift) {
        return static_cast<float>((mColor >> shift) & 0xFF) / 255.0f;
      };
      mMaterial->animatableSet(index, Jy::Point3_float{channel(16), channel(8), channel(0)});
    }
  }
  // The default -1 means no saturation was given; the -0.5 cut accepts every value from 0 up
  // without an exact float compare.
  if (mSaturation > -0.5f) {
    // Each of these parameter names the material has receives the same value.
    for (const char* name : {"textureSaturation", "saturation"}) {
      const std::int32_t index = mMaterial->findParameterIndexByName(Jy::PureString(name));
      // Written only when it differs; a change marks the parameters.
      if (index >= 0) mMaterial->animatableSet(index, mSaturation);
    }
  }
}

void cGUIJYMaterialNode::Hide(cGraphicsLib*, Jy::Fp::Scene*) {
  // Restores the priority remembered at Show, as the other nodes do.
  if (mMaterial != nullptr) mMaterial->renderPriority = mRenderPriority;
  mMaterial = nullptr;
  SetFlag(kFlagShown, false);
}

// ---------------------------------------------------------------- plane

void cGUIJYPlaneNode::InitClass(cClassRTIBase* rti, cGUIJYPlaneNode*) {
  RTI_ADD_PARENT(rti, cGUIJYMovieNode);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYPlaneNode, "Plane", SetPlaneName);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYPlaneNode, "DefaultTextureName", SetDefaultTextureName);
  RTI_ADD_PROPERTY(rti, cGUIJYPlaneNode, "RenderPriority", mRenderPriority);
  RTI_ADD_PROPERTY(rti, cGUIJYPlaneNode, "Hidden", mHidden);
}

cGUIJYPlaneNode::~cGUIJYPlaneNode() {
  // Gone before the library's upload: the library must not keep it.
  if (mLib != nullptr && mDefault != nullptr) mLib->RemoveWaitingTexture(*mDefault);
  delete mDefault;
  mModelTexture.Destroy();
}

void cGUIJYPlaneNode::SetDefaultTextureName(const Jy::PureString& name) {
  // A second name replaces the first: the old default leaves the library's waiting list before it
  // is deleted, and the node has no default until the new one loads.
  if (mLib != nullptr && mDefault != nullptr) mLib->RemoveWaitingTexture(*mDefault);
  delete mDefault;
  mDefault = nullptr;
  Jy::EmbeddedString<cGUIJYTexture::kPathCapacity> path;
  const Jy::String& folder = GUI::gGUI.GetGraphicsLib().GetGraphicsPath();
  auto* texture = new cGUIJYTexture;
  // The lengths are summed in 64 bits, so a huge name cannot wrap past the capacity check.
  const bool fits = static_cast<std::int64_t>(folder.length) + name.length <= cGUIJYTexture::kPathCapacity;
  if (fits) path.format("%n%n", folder, name);
  // An empty name, a path too long for the buffer or a failed Create each leave mDefault null, so
  // the plane falls back to the model's texture.
  if (!fits || name.length == 0 || !texture->Create(path.view(), true)) {
    JY_LOG(log_gui, Jy::logError, "the plane \"%n\" cannot load its default texture \"%n\"", mName, name);
    // The full path is noted when it was built, otherwise the bare name.
    if (name.length > 0) Jy::bitmapRepository.noteMissing(fits ? path.view() : name);
    delete texture;
    return;
  }
  mDefault = texture;
}

void cGUIJYPlaneNode::Initialize(cGUIJYMovieNode* parent, cGraphicsLib* lib) {
  mParent = parent;
  if (mDefault != nullptr && lib != nullptr) {
    // The library is remembered only when the default was handed to it, so the destructor and
    // SetDefaultTextureName remove only what was added.
    lib->AddWaitingTexture(*mDefault);
    mLib = lib;
  }
}

cGUIJYMovieNode* cGUIJYPlaneNode::Clone(cGUIJYMovieNode* parent) const {
  auto* copy = new cGUIJYPlaneNode;
  copy->mName = mName;
  copy->mParent = parent;
  copy->mPlaneName = mPlaneName;
  // The copy gets its own texture object, so each node deletes only its own; it reaches a library
  // only through the copy's own Initialize.
  if (mDefault != nullptr) {
    copy->mDefault = new cGUIJYTexture;
    copy->mDefault->Create(*mDefault);
  }
  return copy;
}

void cGUIJYPlaneNode::PostInitialize() {
  // Starts the upload of the texture queued in Initialize.
  if (mDefault != nullptr) mDefault->Upload();
  if (mHidden) SetFlag(kFlagVisible, false);
}

Jy::EffectMaterial* cGUIJYPlaneNode::GetMaterial(std::int32_t surface) const {
  return meshMaterial(mSpace, surface);
}

bool cGUIJYPlaneNode::HasSurface(std::int32_t surface) const {
  if (mSpace == nullptr || !mSpace->isInstanceOf(Jy::Fp::Transformable_Mesh::staticTypeInfo())) return false;
  const Jy::Fp::Mesh* mesh = static_cast<Jy::Fp::Transformable_Mesh*>(mSpace)->mesh();
  return mesh != nullptr && surface >= 0 && surface < mesh->nSurfaces();
}

void cGUIJYPlaneNode::Put(const cGUIJYTexture& texture) const {
  if (mSpace != nullptr) texture.SetPlane(mSpace, 0);
}

void cGUIJYPlaneNode::Show(cGraphicsLib*, Jy::Fp::Scene*) {
  SetFlag(kFlagShown, true);
  // An empty "Plane" binds the model's root space.
  mSpace = bindSpace(mParent, mPlaneName, true, mName, mLoggedMissing);
  // A space without a texture sampler on its first surface is no plane.
  if (mSpace != nullptr && !cGUIJYTexture::IsPlane(mSpace, 0)) {
    if (!mLoggedMissing)
      JY_LOG(log_gui, Jy::logError, "the movie node \"%n\" names \"%n\", which is no plane", mName,
             mPlaneName);
    mLoggedMissing = true;
    mSpace = nullptr;
  }
  // A reference to the model's own texture, kept so SetOriginalTexture and Hide can put it back.
  if (mSpace != nullptr) mModelTexture.CreateRef(mSpace, 0);
  // The model's texture is on now, and the state must say so before SetTexture: SetDefaultTexture
  // then puts the default on instead of skipping it.
  mState = kStateModel;
  ApplyVisibility(mSpace, IsVisible());
  ApplyRenderPriority(GetMaterial(0), mRenderPriority, 1);
  // Puts on the texture chosen while hidden, or the default when none was chosen.
  SetTexture(mCurrent);
}

void cGUIJYPlaneNode::SetTexture(cGUIJYTexture* texture) {
  mCurrent = texture;
  // While unbound the texture is only remembered; Show applies it.
  if (mSpace == nullptr) return;
  if (texture == nullptr) {
    SetDefaultTexture(false);
  } else if (texture->IsLoaded()) {
    Put(*texture);
    mState = kStateCurrent;
  } else {
    // SetDefaultTexture clears mCurrent, so it is set again below; the state stays default or
    // model, which lets Process put the texture on once it loads.
    SetDefaultTexture(false);
    // Put on by Process once it has loaded.
    mCurrent = texture;
  }
}

void cGUIJYPlaneNode::Process(float) {
  // Nothing to do without a caller's texture, once it is on, while unbound, or until it has
  // loaded.
  if (mCurrent == nullptr || mState == kStateCurrent || mSpace == nullptr || !mCurrent->IsLoaded()) return;
  Put(*mCurrent);
  mState = kStateCurrent;
}

// Without a default this falls through to the model's texture. Unless forced, a texture already on
// is not put on again.
void cGUIJYPlaneNode::SetDefaultTexture(bool force) {
  mCurrent = nullptr;
  if (mDefault == nullptr) {
    SetOriginalTexture(force);
    return;
  }
  if (force || mState != kStateDefault) {
    Put(*mDefault);
    mState = kStateDefault;
  }
}

void cGUIJYPlaneNode::SetOriginalTexture(bool force) {
  mCurrent = nullptr;
  // force puts it on even when the state already names the model's texture.
  if (force || mState != kStateModel) {
    Put(mModelTexture);
    mState = kStateModel;
  }
}

// Never null: without a default, the model's own texture object is returned.
cGUIJYTexture* cGUIJYPlaneNode::GetDefaultTexture() const {
  return mDefault != nullptr ? mDefault : const_cast<cGUIJYTexture*>(&mModelTexture);
}

void cGUIJYPlaneNode::Hide(cGraphicsLib*, Jy::Fp::Scene*) {
  // Only a bound plane has a material and a surface to restore.
  if (mSpace != nullptr) {
    if (Jy::EffectMaterial* material = GetMaterial(0)) material->renderPriority = mRenderPriority;
    // The pooled model keeps its own texture for its next user.
    Put(mModelTexture);
  }
  // The caller's texture is dropped with the binding, so the next Show starts from the default.
  mCurrent = nullptr;
  mState = kStateModel;
  mSpace = nullptr;
  // Releases the reference taken at Show.
  mModelTexture.Destroy();
  if (mHidden) SetFlag(kFlagVisible, false);
  SetFlag(kFlagShown, false);
}

void cGUIJYPlaneNode::SetVisibility(bool visible) {
  SetFlag(kFlagVisible, visible);
  if (IsShown()) ApplyVisibility(mSpace, visible);
}

// ---------------------------------------------------------------- rectangle area

void cGUIJYRectangleAreaNode::InitClass(cClassRTIBase* rti, cGUIJYRectangleAreaNode*) {
  RTI_ADD_PARENT(rti, cGUIJYMovieNode);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYRectangleAreaNode, "Rectangle", SetRectangleName);
}

namespace {

// Null for any space that is not a rectangle shape, so a space of another kind binds nothing and
// logs nothing.
Jy::Fp::Transformable_MaxRectangle* asRectangle(Jy::Fp::Transformable* space) {
  if (space == nullptr || !space->isInstanceOf(Jy::Fp::Transformable_MaxRectangle::staticTypeInfo()))
    return nullptr;
  return static_cast<Jy::Fp::Transformable_MaxRectangle*>(space);
}

}  // namespace

cGUIJYMovieNode* cGUIJYRectangleAreaNode::Clone(cGUIJYMovieNode* parent) const {
  auto* copy = new cGUIJYRectangleAreaNode;
  copy->mName = mName;
  copy->mParent = parent;
  copy->mRectangleName = mRectangleName;
  return copy;
}

void cGUIJYRectangleAreaNode::Show(cGraphicsLib*, Jy::Fp::Scene*) {
  SetFlag(kFlagShown, true);
  // No root fallback here: an empty name finds no space.
  mRectangle = asRectangle(bindSpace(mParent, mRectangleName, false, mName, mLoggedMissing));
}

void cGUIJYRectangleAreaNode::Hide(cGraphicsLib*, Jy::Fp::Scene*) {
  SetFlag(kFlagShown, false);
  mRectangle = nullptr;
}

float cGUIJYRectangleAreaNode::GetWidth() const { return mRectangle != nullptr ? mRectangle->width : 0.0f; }

// The shape's length serves as the area's height.
float cGUIJYRectangleAreaNode::GetHeight() const { return mRectangle != nullptr ? mRectangle->length : 0.0f; }

float cGUIJYRectangleAreaNode::IntersectSegmentMin(const Jy::Point3_float& point,
                                                   const Jy::Vector3_float& vector) const {
  // The unbound value equals the no-hit threshold itself.
  return mRectangle != nullptr ? mRectangle->intersectSegmentMin(point, vector) : 1.5f;
}

Jy::Point3_float cGUIJYRectangleAreaNode::GetDistance(const Jy::Point3_float& point,
                                                      const Jy::Vector3_float& vector, float t) const {
  // Example: point (0, 0, 10), vector (0, 0, -20) and t = 0.5 give (0, 0, 0) in world space.
  const Jy::Point3_float at{point.x + t * vector.x, point.y + t * vector.y, point.z + t * vector.z};
  if (mRectangle == nullptr) return at;
  Jy::Matrix_float inverse;
  // The inverse world matrix takes the world point into the rectangle's own frame.
  mRectangle->worldMatrix().getInverse(inverse);
  return inverse.transformPoint(at);
}

// ---------------------------------------------------------------- clip area

void cGUIJYClipAreaNode::InitClass(cClassRTIBase* rti, cGUIJYClipAreaNode*) {
  RTI_ADD_PARENT(rti, cGUIJYMovieNode);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYClipAreaNode, "Rectangle", SetRectangleName);
  RTI_ADD_PROPERTY(rti, cGUIJYClipAreaNode, "TopLeftFromX", mTopLeftFromX);
  RTI_ADD_PROPERTY(rti, cGUIJYClipAreaNode, "TopLeftFromY", mTopLeftFromY);
  RTI_ADD_PROPERTY(rti, cGUIJYClipAreaNode, "TopLeftToX", mTopLeftToX);
  RTI_ADD_PROPERTY(rti, cGUIJYClipAreaNode, "TopLeftToY", mTopLeftToY);
  RTI_ADD_PROPERTY(rti, cGUIJYClipAreaNode, "BottomRightFromX", mBottomRightFromX);
  RTI_ADD_PROPERTY(rti, cGUIJYClipAreaNode, "BottomRightFromY", mBottomRightFromY);
  RTI_ADD_PROPERTY(rti, cGUIJYClipAreaNode, "BottomRightToX", mBottomRightToX);
  RTI_ADD_PROPERTY(rti, cGUIJYClipAreaNode, "BottomRightToY", mBottomRightToY);
}

cGUIJYMovieNode* cGUIJYClipAreaNode::Clone(cGUIJYMovieNode* parent) const {
  auto* copy = new cGUIJYClipAreaNode;
  copy->mName = mName;
  copy->mParent = parent;
  copy->mRectangleName = mRectangleName;
  copy->mTopLeftFromX = mTopLeftFromX;
  copy->mTopLeftFromY = mTopLeftFromY;
  copy->mTopLeftToX = mTopLeftToX;
  copy->mTopLeftToY = mTopLeftToY;
  copy->mBottomRightFromX = mBottomRightFromX;
  copy->mBottomRightFromY = mBottomRightFromY;
  copy->mBottomRightToX = mBottomRightToX;
  copy->mBottomRightToY = mBottomRightToY;
  return copy;
}

void cGUIJYClipAreaNode::Show(cGraphicsLib*, Jy::Fp::Scene*) {
  SetFlag(kFlagShown, true);
  mRectangle = asRectangle(bindSpace(mParent, mRectangleName, false, mName, mLoggedMissing));
  // Computes the corners at once, so they are ready before the parent first moves.
  OnWorldMatrixChanged();
}

void cGUIJYClipAreaNode::ValidateWorldMatrix() {
  const cGUIJYModelNode* owner = cGUIJYModelNode::AsModelNode(mParent);
  // An invalid world matrix on the parent means it moved since it was last validated; the corners
  // are redone from the rectangle's current matrix.
  if (owner != nullptr && !owner->IsWorldMatrixValid()) OnWorldMatrixChanged();
}

void cGUIJYClipAreaNode::Hide(cGraphicsLib*, Jy::Fp::Scene*) {
  SetFlag(kFlagShown, false);
  mRectangle = nullptr;
}

// While unbound the previous corners are kept.
void cGUIJYClipAreaNode::OnWorldMatrixChanged() {
  if (mRectangle == nullptr) return;
  const float w = mRectangle->width;
  const float h = mRectangle->length;
  const Jy::Matrix_float& m = mRectangle->worldMatrix();
  const float factors[kCorners][2] = {{mTopLeftFromX, mTopLeftFromY},
                                      {mTopLeftToX, mTopLeftToY},
                                      {mBottomRightFromX, mBottomRightFromY},
                                      {mBottomRightToX, mBottomRightToY}};
  for (std::int32_t i = 0; i < kCorners; ++i) {
    // Local coordinates are centred on the rectangle with y up, so factor 0 is the top or left
    // edge and 1 the bottom or right. Example: width 200, height 100 and the default (-0.05,
    // -0.05) give (-110, 55); (1.05, 1.05) gives (110, -55).
    const float x = w * (factors[i][0] - 0.5f);
    const float y = h * (0.5f - factors[i][1]);
    mLocal[i] = Jy::Point3_float{x, y, 0.0f};
    // Transforms (x, y, 0) by the world matrix, whose translation sits in elements 12 to 14; the
    // terms for z drop out because z is 0.
    mWorld[i] = Jy::Point3_float{x * m.m[0] + y * m.m[4] + m.m[12], x * m.m[1] + y * m.m[5] + m.m[13],
                                 x * m.m[2] + y * m.m[6] + m.m[14]};
  }
}
