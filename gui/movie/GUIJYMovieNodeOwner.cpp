/*
 * Gives a handle to one node of a shared movie, holding a shared reference to the movie and a raw,
 * unowned pointer to the node, with the typed operations on that node. The access methods check
 * the node's kind code and return the engine object behind it (model, animation player, space,
 * text object, material, data) or null. The subtree operations on world matrix, render priority
 * and fade borders recurse through group nodes and act per kind; a kind an operation cannot serve
 * is logged once per operation and otherwise ignored. The text operations go through TextOf and
 * read the text node's configured font size, alignments, case and colors.
 */
#include "gui/movie/GUIJYMovieNodeOwner.h"

#include <cmath>
#include <cstring>

#include "gui/GUILog.h"
#include "gui/font/GUITextCreator.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/movie/GUIJYGroupNodes.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "gui/movie/GUIJYTextNodes.h"
#include "jy/base/Fatal.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/GuideShapes.h"
#include "jy/scene/Model.h"

namespace {

// The operations that refuse a node kind, each logged once.
enum eOperation : std::int32_t {
  // Each value indexes both kOperationNames and the logged flags, so kOpCount sizes both arrays.
  kOpSetWorldMatrix,
  kOpSetWorldBorder,
  kOpSetBorder,
  kOpIntersect,
  kOpText,
  kOpCount,
};

// The names are listed in the enum's order.
const char* const kOperationNames[kOpCount] = {"SetWorldMatrix", "SetWorldBorder", "SetBorder",
                                               "IntersectSegmentMin", "a text operation"};

void unsupported(eOperation operation, const cGUIJYMovieNode* node) {
  // Static flags give one message per operation for the program's lifetime, whichever node later
  // hits the same operation.
  static bool logged[kOpCount] = {};
  if (logged[operation]) return;
  logged[operation] = true;
  // Without a node the message carries an empty name and kind -1.
  JY_LOG(log_gui, Jy::logError, "%n does not serve the movie node \"%n\" of kind %n: nothing is done",
         Jy::PureString(kOperationNames[operation]),
         node != nullptr ? node->GetName().view() : Jy::PureString(),
         node != nullptr ? static_cast<std::int32_t>(node->GetKind()) : -1);
}

// The node as a text node; null for other kinds.
cGUIJYTextNode* asTextNode(cGUIJYMovieNode* node) {
  // Only kKindText counts, so a node of kKindTextGroup is not a text node here.
  return node != nullptr && node->GetKind() == cGUIJYMovieNode::kKindText ? static_cast<cGUIJYTextNode*>(node)
                                                                          : nullptr;
}

template <class T>
T* ofKind(cGUIJYMovieNode* node, std::uint16_t kind) {
  // The cast is checked only against the kind code, so the caller must name the class that goes
  // with that kind.
  return node != nullptr && node->GetKind() == kind ? static_cast<T*>(node) : nullptr;
}

bool isModelFamily(const cGUIJYMovieNode* node) {
  // Only kKindModel passes this test.
  return node != nullptr && node->GetKind() == cGUIJYMovieNode::kKindModel;
}

bool isGroup(const cGUIJYMovieNode* node) {
  return node != nullptr && node->GetKind() == cGUIJYMovieNode::kKindGroup;
}

void setFloats(Jy::EffectMaterial& material, std::int32_t index, const float* values) {
  // Exactly four floats are copied, so the parameter at index must hold at least four; the
  // material's instance hash is then marked stale.
  std::memcpy(material.parameters[index].value, values, sizeof(float) * 4);
  material.instanceHashDirty = true;
}

// The ramp of one axis: rises from a to b, falls from c to d.
void ramp(float a, float b, float c, float d, float out[4]) {
  float s1 = 0.0f;
  if (std::fabs(b - a) < 1e-16f) {
    // When a and b coincide the slope becomes 10000, or -10000 when d lies below a, so for a = b =
    // 0 and d = 100 it is 10000.
    s1 = d - a < 0.0f ? -10000.0f : 10000.0f;
  } else {
    s1 = 1.0f / (b - a);
  }
  float s2 = 0.0f;
  if (std::fabs(c - d) < 1e-16f) {
    // When c and d coincide the slope becomes -10000 when d lies above a, otherwise 10000.
    s2 = d - a > 0.0f ? -10000.0f : 10000.0f;
  } else {
    s2 = 1.0f / (c - d);
  }
  out[0] = 1.0f + a * s1;
  out[1] = s1;
  out[2] = s2;
  out[3] = 1.0f + d * s2;
}

}  // namespace

// ---------------------------------------------------------------- binding

void cGUIJYMovieNodeOwner::Set(const Jy::SharedPointer<cGUIJYMovie>& movie, const Jy::PureString& path) {
  mMovie = movie;
  // The path must start with the root's own name; an unknown path or an empty movie leaves the
  // node null while the movie is still held.
  cGUIJYMovieNode* root = movie.get() != nullptr ? movie->GetRoot() : nullptr;
  mNode = root != nullptr ? root->GetNode(path) : nullptr;
}

void cGUIJYMovieNodeOwner::Set(const Jy::SharedPointer<cGUIJYMovie>& movie, cGUIJYMovieNode* node) {
  mMovie = movie;
  // The node is not checked against the movie's tree.
  mNode = node;
}

void cGUIJYMovieNodeOwner::Invalidate() {
  mNode = nullptr;
  // Releasing the movie may drop its last reference and delete the tree, so the node pointer is
  // cleared as well.
  mMovie = nullptr;
}

// The path starts with a child's name, not the bound node's: bound to "Root", the path "Icon.Anim"
// finds Root.Icon.Anim.
cGUIJYMovieNode* cGUIJYMovieNodeOwner::FindNodeByName(const Jy::PureString& path) const {
  if (mNode == nullptr) return nullptr;
  for (std::int32_t i = 0; i < mNode->GetChildCount(); ++i) {
    cGUIJYMovieNode* child = mNode->GetChild(i);
    if (child == nullptr) continue;
    if (cGUIJYMovieNode* found = child->GetNode(path)) return found;
  }
  return nullptr;
}

cGUIJYMovieNode* cGUIJYMovieNodeOwner::GetNodeByName(const Jy::PureString& path) const {
  if (cGUIJYMovieNode* found = FindNodeByName(path)) return found;
  // The text outlives the call.
  thread_local Jy::EmbeddedString<512> text;
  // The message names the movie's path, the path asked for and the bound node, any of which may be
  // empty.
  text.format("movie description %n: the required node \"%n\" below \"%n\" is missing",
              mMovie.get() != nullptr ? mMovie->GetPath().view() : Jy::PureString(), path,
              mNode != nullptr ? mNode->GetName().view() : Jy::PureString());
  thread_local char terminated[513];
  // Copied into a terminated buffer one byte larger than the text's capacity, for JY_FATAL.
  for (std::int32_t i = 0; i < text.length; ++i) terminated[i] = text.data[i];
  terminated[text.length] = 0;
  JY_FATAL(terminated);
}

// ---------------------------------------------------------------- access

Jy::Fp::Model* cGUIJYMovieNodeOwner::AsModel() const {
  cGUIJYModelNode* model = cGUIJYModelNode::AsModelNode(mNode);
  return model != nullptr ? model->GetModel() : nullptr;
}

cGameGUIJYAnim* cGUIJYMovieNodeOwner::AsAnim() const {
  cGUIJYAnimNode* anim = ofKind<cGUIJYAnimNode>(mNode, cGUIJYMovieNode::kKindAnim);
  // The player belongs to the node; the pointer is to the node's own member.
  return anim != nullptr ? &anim->GetPlayer() : nullptr;
}

cGUIJYPlaneNode* cGUIJYMovieNodeOwner::AsPlane() const {
  return ofKind<cGUIJYPlaneNode>(mNode, cGUIJYMovieNode::kKindPlane);
}

Jy::Fp::Transformable* cGUIJYMovieNodeOwner::AsSpace() const {
  // Space owners, planes and rectangle areas answer in that order of checks; every other kind
  // gives null.
  if (auto* owner = ofKind<cGUIJYSpaceOwnerNode>(mNode, cGUIJYMovieNode::kKindSpaceOwner))
    return owner->GetSpace();
  if (auto* plane = ofKind<cGUIJYPlaneNode>(mNode, cGUIJYMovieNode::kKindPlane)) return plane->GetSpace();
  if (auto* area = ofKind<cGUIJYRectangleAreaNode>(mNode, cGUIJYMovieNode::kKindRectangleArea))
    return area->GetRectangle();
  return nullptr;
}

cRenderableTextObject* cGUIJYMovieNodeOwner::AsText() const {
  const cGUIJYTextNode* text = asTextNode(mNode);
  return text != nullptr ? text->GetTextObject() : nullptr;
}

cGUIJYRectangleAreaNode* cGUIJYMovieNodeOwner::AsArea() const {
  return ofKind<cGUIJYRectangleAreaNode>(mNode, cGUIJYMovieNode::kKindRectangleArea);
}

const Jy::Config* cGUIJYMovieNodeOwner::AsData() const {
  const auto* data = ofKind<cGUIJYDataNode>(mNode, cGUIJYMovieNode::kKindData);
  // A data node whose data is not a structure gives null.
  return data != nullptr && data->GetData().isStruct() ? data->GetData().structure : nullptr;
}

Jy::EffectMaterial* cGUIJYMovieNodeOwner::AsMaterial(std::int32_t surface) const {
  // The surface index matters only for space owners and planes; a material node and a text object
  // each have a single material.
  if (auto* owner = ofKind<cGUIJYSpaceOwnerNode>(mNode, cGUIJYMovieNode::kKindSpaceOwner))
    return owner->GetMaterial(surface);
  if (auto* material = ofKind<cGUIJYMaterialNode>(mNode, cGUIJYMovieNode::kKindMaterial))
    return material->GetMaterial();
  if (auto* plane = ofKind<cGUIJYPlaneNode>(mNode, cGUIJYMovieNode::kKindPlane))
    return plane->GetMaterial(surface);
  if (const cRenderableTextObject* text = AsText()) return text->GetMaterial();
  return nullptr;
}

// ---------------------------------------------------------------- subtree

void cGUIJYMovieNodeOwner::Show() const {
  // Only the node's visible bit changes; nothing appears unless the movie itself is shown.
  if (mNode != nullptr) mNode->SetVisibility(true);
}

void cGUIJYMovieNodeOwner::Hide() const {
  if (mNode != nullptr) mNode->SetVisibility(false);
}

bool cGUIJYMovieNodeOwner::IsVisible() const {
  // This reads the shown bits of the movie and of the node, not the visible bit set by Show and
  // Hide above.
  return mNode != nullptr && mMovie.get() != nullptr && mMovie->IsShown() && mNode->IsShown();
}

void cGUIJYMovieNodeOwner::SetWorldMatrix(const Jy::Matrix_float& matrix) const {
  SetWorldMatrix(mNode, matrix);
}

void cGUIJYMovieNodeOwner::SetWorldMatrix(cGUIJYMovieNode* node, const Jy::Matrix_float& matrix) {
  if (node == nullptr) return;
  // A model's root space takes the matrix, then the model is invalidated so the spaces below it
  // are re-placed.
  if (cGUIJYModelNode* model = cGUIJYModelNode::AsModelNode(node)) {
    if (Jy::Fp::Transformable* root = model->GetRootSpace()) root->setWorldMatrix(matrix);
    model->InvalidateWorldMatrix();
  } else if (auto* plane = ofKind<cGUIJYPlaneNode>(node, cGUIJYMovieNode::kKindPlane)) {
    if (plane->GetSpace() != nullptr) plane->GetSpace()->setWorldMatrix(matrix);
  } else if (isGroup(node)) {
    // Every child of a group receives the same matrix, and nested groups recurse, so an
    // unsupported kind anywhere below is logged.
    for (std::int32_t i = 0; i < node->GetChildCount(); ++i) SetWorldMatrix(node->GetChild(i), matrix);
  } else if (auto* area = ofKind<cGUIJYRectangleAreaNode>(node, cGUIJYMovieNode::kKindRectangleArea)) {
    if (area->GetRectangle() != nullptr) area->GetRectangle()->setWorldMatrix(matrix);
  } else {
    unsupported(kOpSetWorldMatrix, node);
  }
}

void cGUIJYMovieNodeOwner::InvalidateWorldMatrix() const { InvalidateWorldMatrix(mNode); }

void cGUIJYMovieNodeOwner::InvalidateWorldMatrix(cGUIJYMovieNode* node) {
  // Only groups and models are handled; any other kind, or null, is ignored without a message.
  if (isGroup(node)) {
    for (std::int32_t i = 0; i < node->GetChildCount(); ++i) InvalidateWorldMatrix(node->GetChild(i));
  } else if (isModelFamily(node)) {
    node->InvalidateWorldMatrix();
  }
}

void cGUIJYMovieNodeOwner::SetRenderPriority(std::int32_t delta) const { SetRenderPriority(mNode, delta); }

// The priority is the node's configured one plus delta, so calls do not add up: configured 10 with
// delta 5 gives 15, and a second call with 5 still gives 15.
void cGUIJYMovieNodeOwner::SetRenderPriority(cGUIJYMovieNode* node, std::int32_t delta) {
  if (node == nullptr) return;
  if (auto* owner = ofKind<cGUIJYSpaceOwnerNode>(node, cGUIJYMovieNode::kKindSpaceOwner)) {
    // Space owners and planes set only their first surface's material.
    if (Jy::EffectMaterial* material = owner->GetMaterial(0))
      material->renderPriority = owner->mRenderPriority + delta;
  } else if (auto* materialNode = ofKind<cGUIJYMaterialNode>(node, cGUIJYMovieNode::kKindMaterial)) {
    if (Jy::EffectMaterial* material = materialNode->GetMaterial())
      material->renderPriority = materialNode->mRenderPriority + delta;
    // A material node's children are not visited.
    return;
  } else if (auto* plane = ofKind<cGUIJYPlaneNode>(node, cGUIJYMovieNode::kKindPlane)) {
    if (Jy::EffectMaterial* material = plane->GetMaterial(0))
      material->renderPriority = plane->mRenderPriority + delta;
  } else if (cGUIJYTextNode* text = asTextNode(node)) {
    if (text->GetTextObject() != nullptr && text->GetTextObject()->GetMaterial() != nullptr)
      text->GetTextObject()->GetMaterial()->renderPriority = text->mRenderPriority + delta;
  }
  // Every other node, including models and groups without a material of their own, passes the same
  // delta to its children.
  for (std::int32_t i = 0; i < node->GetChildCount(); ++i) SetRenderPriority(node->GetChild(i), delta);
}

void cGUIJYMovieNodeOwner::SetWorldBorder(const cGUIJYMovieNodeOwner& clip, std::int32_t surface) const {
  // The clip must be a clip area; its world corners 0 to 3 become topLeftFrom, topLeftTo,
  // bottomRightFrom and bottomRightTo.
  auto* area = ofKind<cGUIJYClipAreaNode>(clip.mNode, cGUIJYMovieNode::kKindClipArea);
  if (area == nullptr) {
    unsupported(kOpSetWorldBorder, clip.mNode);
    return;
  }
  SetWorldBorder(mNode, area->GetWorldCorner(0), area->GetWorldCorner(1), area->GetWorldCorner(2),
                 area->GetWorldCorner(3), surface);
}

void cGUIJYMovieNodeOwner::SetWorldBorder(cGUIJYMovieNode* node, const Jy::Point3_float& topLeftFrom,
                                          const Jy::Point3_float& topLeftTo,
                                          const Jy::Point3_float& bottomRightFrom,
                                          const Jy::Point3_float& bottomRightTo, std::int32_t surface) {
  if (node == nullptr) return;
  Jy::EffectMaterial* material = nullptr;
  const Jy::Fp::Transformable* frame = nullptr;
  switch (node->GetKind()) {
    case cGUIJYMovieNode::kKindModel:
    case cGUIJYMovieNode::kKindGroup:
      // Models and groups pass surface 0 to their children, whatever surface was asked for.
      for (std::int32_t i = 0; i < node->GetChildCount(); ++i)
        SetWorldBorder(node->GetChild(i), topLeftFrom, topLeftTo, bottomRightFrom, bottomRightTo, 0);
      return;
    case cGUIJYMovieNode::kKindSpaceOwner: {
      auto* owner = static_cast<cGUIJYSpaceOwnerNode*>(node);
      material = owner->GetMaterial(0);
      frame = owner->GetSpace();
      break;
    }
    case cGUIJYMovieNode::kKindPlane: {
      auto* plane = static_cast<cGUIJYPlaneNode*>(node);
      // A plane without the requested surface is skipped.
      if (!plane->HasSurface(surface)) return;
      material = plane->GetMaterial(surface);
      frame = plane->GetSpace();
      break;
    }
    case cGUIJYMovieNode::kKindText: {
      cRenderableTextObject* text = static_cast<cGUIJYTextNode*>(node)->GetTextObject();
      if (text == nullptr) return;
      material = text->GetMaterial();
      frame = &text->GetRenderable();
      break;
    }
    // These kinds carry no fading material and are skipped without a message.
    case cGUIJYMovieNode::kKindAnim:
    case cGUIJYMovieNode::kKindMaterial:
    case cGUIJYMovieNode::kKindRectangleArea:
    case cGUIJYMovieNode::kKindClipArea:
      return;
    default:
      unsupported(kOpSetWorldBorder, node);
      return;
  }
  if (frame == nullptr || material == nullptr) return;
  // Both parameters are checked before the inverse is computed, so materials without them cost no
  // matrix work.
  if (material->findParameterIndexByName(Jy::PureString("fadeHorizontal")) < 0 ||
      material->findParameterIndexByName(Jy::PureString("fadeVertical")) < 0)
    return;
  Jy::Matrix_float inverse;
  // The corners are moved into the frame's local space; only their x and y reach the material, and
  // z is dropped.
  frame->worldMatrix().getInverse(inverse);
  const Jy::Point3_float q1 = inverse.transformPoint(topLeftFrom);
  const Jy::Point3_float q2 = inverse.transformPoint(topLeftTo);
  const Jy::Point3_float q3 = inverse.transformPoint(bottomRightFrom);
  const Jy::Point3_float q4 = inverse.transformPoint(bottomRightTo);
  SetBorder(material, {q1.x, q1.y}, {q2.x, q2.y}, {q3.x, q3.y}, {q4.x, q4.y});
}

void cGUIJYMovieNodeOwner::SetBorder(cGUIJYMovieNode* node, const Jy::Point2_float& topLeftFrom,
                                     const Jy::Point2_float& topLeftTo,
                                     const Jy::Point2_float& bottomRightFrom,
                                     const Jy::Point2_float& bottomRightTo, std::int32_t surface) {
  if (node == nullptr) return;
  Jy::EffectMaterial* material = nullptr;
  // Unlike SetWorldBorder, a model node falls to the default here and is logged; the points are
  // taken as already in the node's local space.
  switch (node->GetKind()) {
    case cGUIJYMovieNode::kKindSpaceOwner:
      material = static_cast<cGUIJYSpaceOwnerNode*>(node)->GetMaterial(0);
      break;
    case cGUIJYMovieNode::kKindPlane:
      material = static_cast<cGUIJYPlaneNode*>(node)->GetMaterial(surface);
      break;
    case cGUIJYMovieNode::kKindText: {
      const cRenderableTextObject* text = static_cast<cGUIJYTextNode*>(node)->GetTextObject();
      material = text != nullptr ? text->GetMaterial() : nullptr;
      break;
    }
    case cGUIJYMovieNode::kKindMaterial:
      return;
    case cGUIJYMovieNode::kKindGroup:
      // Groups pass surface 0 to their children.
      for (std::int32_t i = 0; i < node->GetChildCount(); ++i)
        SetBorder(node->GetChild(i), topLeftFrom, topLeftTo, bottomRightFrom, bottomRightTo, 0);
      return;
    default:
      unsupported(kOpSetBorder, node);
      return;
  }
  SetBorder(material, topLeftFrom, topLeftTo, bottomRightFrom, bottomRightTo);
}

void cGUIJYMovieNodeOwner::SetBorder(Jy::EffectMaterial* material, const Jy::Point2_float& topLeftFrom,
                                     const Jy::Point2_float& topLeftTo,
                                     const Jy::Point2_float& bottomRightFrom,
                                     const Jy::Point2_float& bottomRightTo) {
  if (material == nullptr) return;
  const std::int32_t horizontal = material->findParameterIndexByName(Jy::PureString("fadeHorizontal"));
  const std::int32_t vertical = material->findParameterIndexByName(Jy::PureString("fadeVertical"));
  // A material lacking either parameter is left unchanged.
  if (horizontal < 0 || vertical < 0) return;
  float values[4];
  // The x coordinates feed fadeHorizontal and the y coordinates fadeVertical, each through the
  // same ramp.
  ramp(topLeftFrom.x, topLeftTo.x, bottomRightFrom.x, bottomRightTo.x, values);
  setFloats(*material, horizontal, values);
  ramp(topLeftFrom.y, topLeftTo.y, bottomRightFrom.y, bottomRightTo.y, values);
  setFloats(*material, vertical, values);
}

float cGUIJYMovieNodeOwner::IntersectSegmentMin(const Jy::Point3_float& point,
                                                const Jy::Vector3_float& vector) const {
  // Every miss returns 2.0: no node, a missing text rectangle or an unsupported kind.
  constexpr float kMiss = 2.0f;
  if (mNode == nullptr) return kMiss;
  Jy::Fp::Transformable* space = nullptr;
  switch (mNode->GetKind()) {
    case cGUIJYMovieNode::kKindSpaceOwner:
      space = static_cast<cGUIJYSpaceOwnerNode*>(mNode)->GetSpace();
      break;
    case cGUIJYMovieNode::kKindPlane:
      space = static_cast<cGUIJYPlaneNode*>(mNode)->GetSpace();
      break;
    case cGUIJYMovieNode::kKindText: {
      const Jy::Fp::Transformable_MaxRectangle* rectangle =
          static_cast<cGUIJYTextNode*>(mNode)->GetRectangle();
      return rectangle != nullptr ? rectangle->intersectSegmentMin(point, vector) : kMiss;
    }
    case cGUIJYMovieNode::kKindRectangleArea:
      return static_cast<cGUIJYRectangleAreaNode*>(mNode)->IntersectSegmentMin(point, vector);
    default:
      unsupported(kOpIntersect, mNode);
      return kMiss;
  }
  return IntersectSpaceSegment(space, point, vector);
}

// ---------------------------------------------------------------- texts

cRenderableTextObject* cGUIJYMovieNodeOwner::TextOf(cGUIJYTextNode*& node) const {
  // The out parameter is set even when it ends up null; a text node whose text object is absent
  // returns null without logging, and callers then do nothing.
  node = asTextNode(mNode);
  if (node == nullptr) {
    unsupported(kOpText, mNode);
    return nullptr;
  }
  return node->GetTextObject();
}

void cGUIJYMovieNodeOwner::SetScaleText(const Jy::PureUcs2& text, float fontSize, float minimumSize) const {
  cGUIJYTextNode* node = nullptr;
  cRenderableTextObject* object = TextOf(node);
  if (object == nullptr) return;
  // A non-positive size falls back to the node's configured font size.
  if (fontSize <= 0.0f) fontSize = node->mFontSize;
  Jy::PureUcs2 shown = text;
  std::uint16_t upper[kUpperCaseCapacity];
  Jy::StaticUcs2 buffer(upper, kUpperCaseCapacity);
  // Upper-casing writes into the stack buffer, so the shown view is used only before this method
  // returns.
  if (node->mUpperCase) {
    GUI::cGUITextCreator::MakeUpper(text, buffer);
    shown = buffer.view();
  }
  object->SetScaleText(shown, node->mVAlign, node->mHAlign, fontSize, minimumSize, 1.0f, true, 0.0f);
}

void cGUIJYMovieNodeOwner::SetListText(const Jy::PureUcs2& text, const Jy::PureUcs2& itemPrefix,
                                       std::int32_t horizontal, float minimumSize, bool trim,
                                       float lineSpacing) const {
  cGUIJYTextNode* node = nullptr;
  cRenderableTextObject* object = TextOf(node);
  if (object == nullptr) return;
  // The vertical alignment comes from the node, the horizontal one from the caller.
  object->SetListText(text, itemPrefix, node->mVAlign, horizontal, minimumSize, trim, lineSpacing);
}

void cGUIJYMovieNodeOwner::SetDefaultTextColor(bool withAlpha) const {
  // t of 0 gives the node's plain color; SetSelectionTextColor uses 1 for the selection color.
  AnimateSelectionColor(0.0f, withAlpha);
}

void cGUIJYMovieNodeOwner::SetSelectionTextColor(bool withAlpha) const {
  AnimateSelectionColor(1.0f, withAlpha);
}

void cGUIJYMovieNodeOwner::AnimateSelectionColor(float t, bool withAlpha) const {
  cGUIJYTextNode* node = nullptr;
  cRenderableTextObject* object = TextOf(node);
  if (object == nullptr) return;
  const Jy::ColorRgb3f a = node->GetColor();
  const Jy::ColorRgb3f b = node->GetSelectionColor();
  // Linear blend: with t = 0.25, red 0.8 and selection red 0.4 give 0.75 × 0.8 + 0.25 × 0.4 = 0.7;
  // t is used as given, so values outside 0 to 1 extrapolate.
  const float s = 1.0f - t;
  object->SetColor(Jy::ColorRgb3f{s * a.red + t * b.red, s * a.green + t * b.green, s * a.blue + t * b.blue});
  // Without withAlpha the text's alpha is left as it was.
  if (withAlpha) object->SetAlpha(s * node->mAlpha + t * node->mSelectionAlpha);
}
