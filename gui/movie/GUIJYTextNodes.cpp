/*
 * Implements the text nodes: each puts a pooled text object on a rectangle shape, sets its font
 * and material, and draws it in the scene. Initialize stores the parent, and the node's Show uses
 * it to find the rectangle. Show then calls TakeTextObject to borrow a text object and calls its
 * Init with a font claimed by index and a text material chosen by index. FinishShow then applies
 * alpha, colour and render priority and adds the object to the scene. A text group finds its
 * rectangle and material before showing its sub texts, because they read both from the group. Hide
 * writes the node's priority back to the material and returns the object to the pool.
 */
#include "gui/movie/GUIJYTextNodes.h"

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/GUIParamHolder.h"
#include "gui/font/GUIBasicFont.h"
#include "gui/font/GUIFontStorage.h"
#include "gui/font/GUITextCreator.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/graphics/GraphicsLib.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/GuideShapes.h"

namespace {

// The parent model's rectangle shape of that name; null without one.
Jy::Fp::Transformable_MaxRectangle* findRectangle(cGUIJYMovieNode* parent, const Jy::IString& name) {
  // Only a model parent is searched, so a node under any other kind of parent gets null and its
  // TakeTextObject logs a missing rectangle.
  const cGUIJYModelNode* model = cGUIJYModelNode::AsModelNode(parent);
  Jy::Fp::Transformable* space = model != nullptr ? model->FindSpaceByName(name.view()) : nullptr;
  if (space == nullptr || !space->isInstanceOf(Jy::Fp::Transformable_MaxRectangle::staticTypeInfo()))
    return nullptr;
  return static_cast<Jy::Fp::Transformable_MaxRectangle*>(space);
}

Jy::EffectMaterial* textMaterial(cGraphicsLib* lib, std::int32_t index) {
  // A negative index or one at or past the library's count gives a null material, and Init
  // receives that null.
  if (lib == nullptr || index < 0 || index >= lib->GetTextMaterialCount()) return nullptr;
  return lib->GetTextMaterial(index).material;
}

const Jy::Ucs2& emptyText() {
  // The fallback is a function-local static because the result is returned by reference and must
  // outlive the call when the GUI has no param holder.
  static const Jy::Ucs2 none;
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  return holder != nullptr ? holder->GetEmptyText() : none;
}

}  // namespace

// ---------------------------------------------------------------- text base

void cGUIJYTextNode::InitClass(cClassRTIBase* rti, cGUIJYTextNode*) {
  RTI_ADD_PARENT(rti, cGUIJYMovieNode);
  RTI_ADD_PROPERTY(rti, cGUIJYTextNode, "FontSize", mFontSize);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYTextNode, "Color", SetColor);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYTextNode, "SelectionColor", SetSelectionColor);
  RTI_ADD_PROPERTY(rti, cGUIJYTextNode, "Alpha", mAlpha);
  RTI_ADD_PROPERTY(rti, cGUIJYTextNode, "SelectionAlpha", mSelectionAlpha);
  RTI_ADD_PROPERTY(rti, cGUIJYTextNode, "VAlign", mVAlign);
  RTI_ADD_PROPERTY(rti, cGUIJYTextNode, "HAlign", mHAlign);
  RTI_ADD_PROPERTY(rti, cGUIJYTextNode, "RenderPriority", mRenderPriority);
  RTI_ADD_PROPERTY(rti, cGUIJYTextNode, "ToUpperCase", mUpperCase);
  RTI_ADD_PROPERTY(rti, cGUIJYTextNode, "Large", mLarge);
  RTI_ADD_PROPERTY(rti, cGUIJYTextNode, "CorrectPixels", mCorrectPixels);
  RTI_ADD_PROPERTY(rti, cGUIJYTextNode, "MaterialIndex", mMaterialIndex);
  RTI_ADD_PROPERTY(rti, cGUIJYTextNode, "LineSpacing", mLineSpacing);
}

cGUIJYTextNode::~cGUIJYTextNode() {
  // A node deleted while shown gives its text back to the pool.
  if (mText != nullptr) mText->Release();
}

Jy::ColorRgb3f cGUIJYTextNode::ToColor(std::int32_t rgb) {
  // The value is cast to unsigned before shifting, and the top byte is dropped. For 0xFF8000 the
  // result is (1.0, 128/255 ≈ 0.502, 0.0). The default of -1 has every bit set, so it gives white
  // (1, 1, 1).
  const auto bits = static_cast<std::uint32_t>(rgb);
  return Jy::ColorRgb3f{static_cast<float>((bits >> 16) & 0xFF) / 255.0f,
                        static_cast<float>((bits >> 8) & 0xFF) / 255.0f,
                        static_cast<float>(bits & 0xFF) / 255.0f};
}

void cGUIJYTextNode::InitializeText(cGUIJYMovieNode* parent) {
  mParent = parent;
  // The default of -1 marks "no selection alpha set", and comparing against -0.5 catches it
  // without an exact float test. For example, Alpha 0.8 with no SelectionAlpha becomes 0.8. This
  // must run after the properties are loaded.
  if (mSelectionAlpha < -0.5f) mSelectionAlpha = mAlpha;
}

float cGUIJYTextNode::ShowSize(const GUI::cGUIBasicFont* font) const {
  // A positive configured size wins. The default of -1 falls back to the font's own size, and with
  // no font the size is 0.
  if (mFontSize > 0.0f) return mFontSize;
  return font != nullptr ? font->GetFontSize() : 0.0f;
}

GUI::cGUIBasicFont* cGUIJYTextNode::FontOf(std::int32_t index) const {
  GUI::cGUIBasicFont* font = GUI::gGUI.GetGraphicsLib().GetFontStorage().ClaimFont(index);
  // mLoggedFont is mutable so this const getter can log a missing font just once per node.
  if (font == nullptr && !mLoggedFont) {
    JY_LOG(log_gui, Jy::logError, "the text node \"%n\" has no font (index %n): it shows no text", mName,
           index);
    mLoggedFont = true;
  }
  return font;
}

std::int32_t cGUIJYTextNode::FontIndexOf(const Jy::PureString& name) {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  const Jy::String path = holder != nullptr ? holder->GetFontPath() : Jy::String();
  // Without a param holder the font path is empty. A negative index is logged here but still
  // returned, and each caller decides how to store it.
  const std::int32_t index = GUI::gGUI.GetGraphicsLib().GetFontStorage().ClaimFontIndex(path, name);
  if (index < 0)
    JY_LOG(log_gui, Jy::logError, "a text node names the font \"%n\", which the GUI does not declare", name);
  return index;
}

bool cGUIJYTextNode::TakeTextObject(cGraphicsLib* lib, Jy::Fp::Transformable_MaxRectangle* rectangle,
                                    std::int32_t materialIndex) {
  // The shown bit is set before the checks, so a node that fails still counts as shown. Hide copes
  // with a null text object and clears the bit.
  SetFlag(kFlagShown, true);
  mRectangle = rectangle;
  if (rectangle == nullptr || lib == nullptr) {
    if (!mLoggedMissing) {
      JY_LOG(log_gui, Jy::logError, "the text node \"%n\" finds no rectangle: it shows no text", mName);
      mLoggedMissing = true;
    }
    return false;
  }
  // The pool can return null; the method then returns false and the caller's Show stops before
  // Init. The rectangle pointer stays stored either way.
  mText = lib->GetTextObject(materialIndex, mLarge);
  return mText != nullptr;
}

void cGUIJYTextNode::FinishShow(Jy::Fp::Scene* scene) {
  // This is called only after TakeTextObject succeeded, so mText is not null here.
  mText->SetAlpha(mAlpha);
  mText->SetColor(GetColor());
  // The priority goes through a 32-bit local and back into the 16-bit field. Hide later writes
  // that stored value back onto the material.
  std::int32_t priority = mRenderPriority;
  ApplyRenderPriority(mText->GetMaterial(), priority, kRenderPriorityThreshold);
  mRenderPriority = static_cast<std::int16_t>(priority);
  mText->AddRenderableTo(scene);
}

void cGUIJYTextNode::ValidateWorldMatrix() {
  if (mText == nullptr || mRectangle == nullptr) return;
  bool parentValid = false;
  // A parent that is neither a model nor a text group counts as invalid, so the text is re-placed
  // on every call.
  if (const cGUIJYModelNode* model = cGUIJYModelNode::AsModelNode(mParent)) {
    parentValid = model->IsWorldMatrixValid();
  } else if (mParent != nullptr && mParent->GetKind() == kKindTextGroup) {
    parentValid = static_cast<const cGUIJYTextGroupNode*>(mParent)->IsWorldMatrixValid();
  }
  // A text group sets its own flag to true only after its children have run this. A fresh Show or
  // a moved model therefore makes every sub text copy the rectangle's matrix again.
  if (!parentValid) mText->SetWorldMatrix(mRectangle->worldMatrix());
}

void cGUIJYTextNode::Hide(cGraphicsLib*, Jy::Fp::Scene* scene) {
  // The priority is restored before RemoveRenderableFrom and Release, while the object still
  // belongs to this node rather than the pool.
  if (mText != nullptr) {
    // What the owner changed goes back to what the node holds.
    if (Jy::EffectMaterial* material = mText->GetMaterial()) material->renderPriority = mRenderPriority;
    mText->RemoveRenderableFrom(scene);
    mText->Release();
  }
  mText = nullptr;
  mRectangle = nullptr;
  SetFlag(kFlagShown, false);
}

void cGUIJYTextNode::SetVisibility(bool visible) {
  SetFlag(kFlagVisible, visible);
  // The visible bit is always stored, but it reaches the renderable only while the node is shown
  // with a text object. Each Show applies the stored bit at its end.
  if (IsShown() && mText != nullptr) ApplyVisibility(&mText->GetRenderable(), visible);
}

// Only configuration is copied. The text object, rectangle and log-once flags keep their defaults,
// so a clone starts hidden and will log its own errors. MaterialIndex and LineSpacing are copied
// by the subclasses that use them.
void cGUIJYTextNode::CopyTextTo(cGUIJYTextNode& copy, cGUIJYMovieNode* parent) const {
  copy.mName = mName;
  copy.mParent = parent;
  copy.mFontSize = mFontSize;
  copy.mVAlign = mVAlign;
  copy.mHAlign = mHAlign;
  copy.mRenderPriority = mRenderPriority;
  copy.mColor = mColor;
  copy.mSelectionColor = mSelectionColor;
  copy.mAlpha = mAlpha;
  copy.mSelectionAlpha = mSelectionAlpha;
  copy.mUpperCase = mUpperCase;
  copy.mLarge = mLarge;
  copy.mCorrectPixels = mCorrectPixels;
}

// ---------------------------------------------------------------- dynamic text

void cGUIJYDynamicTextNode::InitClass(cClassRTIBase* rti, cGUIJYDynamicTextNode*) {
  RTI_ADD_PARENT(rti, cGUIJYTextNode);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYDynamicTextNode, "Rectangle", SetRectangleName);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYDynamicTextNode, "Font", SetFontName);
}

cGUIJYMovieNode* cGUIJYDynamicTextNode::Clone(cGUIJYMovieNode* parent) const {
  auto* copy = new cGUIJYDynamicTextNode;
  CopyTextTo(*copy, parent);
  copy->mMaterialIndex = mMaterialIndex;
  copy->mLineSpacing = mLineSpacing;
  copy->mRectangleName = mRectangleName;
  copy->mFontIndex = mFontIndex;
  return copy;
}

void cGUIJYDynamicTextNode::Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) {
  if (!TakeTextObject(lib, findRectangle(mParent, mRectangleName), mMaterialIndex)) return;
  // The font is claimed directly from the storage instead of through FontOf, so a missing font is
  // not logged here.
  GUI::cGUIBasicFont* font = lib->GetFontStorage().ClaimFont(mFontIndex);
  mText->Init(font, mRectangle, ShowSize(font), textMaterial(lib, mMaterialIndex), mCorrectPixels);
  FinishShow(scene);
  // The node starts with the GUI's empty text, set after FinishShow. The real text comes later
  // through the text object.
  mText->SetText(emptyText(), 1, 4, 1.0f, true, 0.0f);
  ApplyVisibility(&mText->GetRenderable(), IsVisible());
}

// ---------------------------------------------------------------- static text

void cGUIJYStaticTextNode::InitClass(cClassRTIBase* rti, cGUIJYStaticTextNode*) {
  RTI_ADD_PARENT(rti, cGUIJYTextNode);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYStaticTextNode, "Rectangle", SetRectangleName);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYStaticTextNode, "Text", SetTextKey);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYStaticTextNode, "Font", SetFontName);
  RTI_ADD_PROPERTY(rti, cGUIJYStaticTextNode, "MinFontSize", mMinFontSize);
}

void cGUIJYStaticTextNode::SetFontName(const Jy::PureString& name) {
  const std::int32_t index = FontIndexOf(name);
  // Beyond what the field holds is no font at all.
  mFontIndex = index >= 0 && index <= 0x7FFF ? static_cast<std::int16_t>(index) : std::int16_t{-1};
}

cGUIJYMovieNode* cGUIJYStaticTextNode::Clone(cGUIJYMovieNode* parent) const {
  auto* copy = new cGUIJYStaticTextNode;
  CopyTextTo(*copy, parent);
  copy->mMaterialIndex = mMaterialIndex;
  copy->mLineSpacing = mLineSpacing;
  copy->mRectangleName = mRectangleName;
  copy->mFontIndex = mFontIndex;
  copy->mTextKey = mTextKey;
  return copy;
}

// Unlike the dynamic node, the text is set before FinishShow and is looked up again from the key
// on every Show.
void cGUIJYStaticTextNode::Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) {
  if (!TakeTextObject(lib, findRectangle(mParent, mRectangleName), mMaterialIndex)) return;
  GUI::cGUIBasicFont* font = lib->GetFontStorage().ClaimFont(mFontIndex);
  mText->Init(font, mRectangle, ShowSize(font), textMaterial(lib, mMaterialIndex), mCorrectPixels);
  Jy::PureUcs2 text = emptyText();
  // The upper-case copy lives on the stack, so SetScaleText must use it before Show returns.
  std::uint16_t upper[kUpperCaseCapacity];
  Jy::StaticUcs2 buffer(upper, kUpperCaseCapacity);
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // An empty key or a missing param holder leaves the GUI's empty text in place.
  if (mTextKey.view().length > 0 && holder != nullptr) {
    text = holder->GetText(mTextKey.view());
    if (mUpperCase) {
      GUI::cGUITextCreator::MakeUpper(text, buffer);
      text = buffer.view();
    }
  }
  // The configured font size and MinFontSize give SetScaleText the size to start from and the
  // smallest it may shrink to.
  mText->SetScaleText(text, mVAlign, mHAlign, mFontSize, mMinFontSize, 1.0f, true,
                      static_cast<float>(mLineSpacing));
  FinishShow(scene);
  ApplyVisibility(&mText->GetRenderable(), IsVisible());
}

// ---------------------------------------------------------------- text group

void cGUIJYTextGroupNode::InitClass(cClassRTIBase* rti, cGUIJYTextGroupNode*) {
  RTI_ADD_PARENT(rti, cGUIJYMovieNode);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYTextGroupNode, "Rectangle", SetRectangleName);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYTextGroupNode, "Font", SetFontName);
  RTI_ADD_PROPERTY(rti, cGUIJYTextGroupNode, "MaterialIndex", mMaterialIndex);
}

void cGUIJYTextGroupNode::SetFontName(const Jy::PureString& name) {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  const Jy::String path = holder != nullptr ? holder->GetFontPath() : Jy::String();
  // Unlike the static text node, a negative index is stored here as it is, and sub texts later
  // pass it to ClaimFont.
  mFontIndex = GUI::gGUI.GetGraphicsLib().GetFontStorage().ClaimFontIndex(path, name);
  if (mFontIndex < 0)
    JY_LOG(log_gui, Jy::logError, "a text group names the font \"%n\", which the GUI does not declare", name);
}

void cGUIJYTextGroupNode::Initialize(cGUIJYMovieNode* parent, cGraphicsLib* lib) {
  mParent = parent;
  for (cGUIJYMovieNode* child : mChildren) {
    // Each child gets this group as its parent, which is how a sub text's Group() finds it.
    if (child != nullptr) child->Initialize(this, lib);
  }
}

cGUIJYMovieNode* cGUIJYTextGroupNode::Clone(cGUIJYMovieNode* parent) const {
  auto* copy = new cGUIJYTextGroupNode;
  copy->mName = mName;
  copy->mParent = parent;
  copy->mRectangleName = mRectangleName;
  copy->mFontIndex = mFontIndex;
  copy->mMaterialIndex = mMaterialIndex;
  CloneNodesTo(copy);
  return copy;
}

void cGUIJYTextGroupNode::Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) {
  SetFlag(kFlagShown, true);
  // The rectangle and material are resolved before the children show, because each sub text reads
  // them from the group during its own Show. With no rectangle, every child's TakeTextObject fails
  // and logs for itself.
  mRectangle = findRectangle(mParent, mRectangleName);
  if (mRectangle == nullptr && !mLoggedMissing) {
    JY_LOG(log_gui, Jy::logError, "the text group \"%n\" finds no rectangle \"%n\": its texts show nothing",
           mName, mRectangleName);
    mLoggedMissing = true;
  }
  mTextMaterial = textMaterial(lib, mMaterialIndex);
  for (cGUIJYMovieNode* child : mChildren) {
    if (child != nullptr) child->Show(lib, scene);
  }
  // Clearing the flag after Show makes the next ValidateWorldMatrix place every child on the
  // rectangle.
  mWorldMatrixValid = false;
}

void cGUIJYTextGroupNode::ValidateWorldMatrix() {
  const cGUIJYModelNode* model = cGUIJYModelNode::AsModelNode(mParent);
  // For example, if the model moved, the children see false and re-place their texts. Once the
  // model is valid and the flag is true, later calls leave them alone until the next Show or
  // InvalidateWorldMatrix.
  if (model == nullptr || !model->IsWorldMatrixValid()) mWorldMatrixValid = false;
  for (cGUIJYMovieNode* child : mChildren) {
    if (child != nullptr) child->ValidateWorldMatrix();
  }
  mWorldMatrixValid = true;
}

void cGUIJYTextGroupNode::Hide(cGraphicsLib* lib, Jy::Fp::Scene* scene) {
  mRectangle = nullptr;
  for (cGUIJYMovieNode* child : mChildren) {
    // Each child restores its own material priority and releases its text object.
    if (child != nullptr) child->Hide(lib, scene);
  }
  SetFlag(kFlagShown, false);
}

// ---------------------------------------------------------------- sub text

void cGUIJYSubTextNode::InitClass(cClassRTIBase* rti, cGUIJYSubTextNode*) {
  RTI_ADD_PARENT(rti, cGUIJYTextNode);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYSubTextNode, "OffsetX", SetOffsetX);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYSubTextNode, "OffsetY", SetOffsetY);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYSubTextNode, "SizeX", SetSizeX);
  RTI_ADD_SETTER_PROPERTY(rti, cGUIJYSubTextNode, "SizeY", SetSizeY);
}

cGUIJYTextGroupNode* cGUIJYSubTextNode::Group() const {
  // The kind is checked before the static_cast. Any other parent gives null.
  return mParent != nullptr && mParent->GetKind() == kKindTextGroup
             ? static_cast<cGUIJYTextGroupNode*>(mParent)
             : nullptr;
}

GUI::cGUIBasicFont* cGUIJYSubTextNode::GetFont() const {
  const cGUIJYTextGroupNode* group = Group();
  return FontOf(group != nullptr ? group->GetFontIndex() : -1);
}

cGUIJYMovieNode* cGUIJYSubTextNode::Clone(cGUIJYMovieNode* parent) const {
  auto* copy = new cGUIJYSubTextNode;
  CopyTextTo(*copy, parent);
  copy->mOffset = mOffset;
  copy->mSize = mSize;
  return copy;
}

void cGUIJYSubTextNode::Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) {
  cGUIJYTextGroupNode* group = Group();
  if (!TakeTextObject(lib, group != nullptr ? group->GetRectangle() : nullptr,
                      group != nullptr ? group->mMaterialIndex : 0))
    return;
  GUI::cGUIBasicFont* font = lib->GetFontStorage().ClaimFont(group->GetFontIndex());
  // Offset and size are fractions of the group's rectangle and place this text on its own part of
  // the rectangle.
  mText->Init(font, mRectangle, mOffset, mSize, ShowSize(font), group->GetTextMaterial(), mCorrectPixels);
  FinishShow(scene);
  ApplyVisibility(&mText->GetRenderable(), IsVisible());
}
