/*
 * Draws a shortcut button as an optional icon plus a caption read from a string-table key, and
 * sizes and hit-tests it. Setup stores a copy of the icon texture and the key, then redraws at
 * once if the button is active. ShowButton lays out the caption beside the icon and records
 * mCaptionWidth, mWidth and mHeight. HideButton and Deactivated clear the caption and zero those
 * sizes. CheckTouch reads mCaptionWidth, so a hidden button's caption strip accepts touches only
 * where an area x is exactly its left edge.
 */
#include "menu/widgets/ShortcutButton.h"

#include <algorithm>

#include "gui/GUI.h"
#include "gui/font/GUITextCreator.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "gui/movie/GUIJYTextNodes.h"

RTI_DEFINE_ABSTRACT_CLASS(cGUIShortcutButton)
void cGUIShortcutButton::InitClass(cClassRTIBase* rti, cGUIShortcutButton*) {
  RTI_ADD_PARENT(rti, cGUIButtonComponent);
}

cGUIShortcutButton::cGUIShortcutButton(GUI::cGUIComponentGroup* group,
                                       const Jy::SharedPointer<cGUIJYMovie>& movie,
                                       const Jy::PureString& path, std::int32_t id)
    : cGUIButtonComponent(group, movie, path, id) {
  // Its owner activates the buttons it uses, by index.
  ClearFlags(kFlagAutoActivate);
}

// Releases the button's own copy of the icon texture.
cGUIShortcutButton::~cGUIShortcutButton() { mIconTexture.Destroy(); }

void cGUIShortcutButton::SetupNodes() {
  const Jy::SharedPointer<cGUIJYMovie>& movie = mOwner.GetMovie();
  mIcon.Set(movie, mOwner.GetNodeByName("Icon"));
  mCaption.Set(movie, mOwner.GetNodeByName("Caption"));
  mArea.Set(movie, mOwner.GetNodeByName("Area"));
}

// Nodes are bound before the sizes and touch-icon flags are reset, so a button that has not been
// set up reports zero size and ignores taps on its icon.
void cGUIShortcutButton::PostInitialize() {
  SetupNodes();
  mWidth = 0.0f;
  mHeight = 0.0f;
  mTouchIconRequested = false;
  mTouchIcon = false;
}

bool cGUIShortcutButton::Setup(cGUIJYTexture* texture, const Jy::PureString& key, float iconWidth,
                               bool touchIcon) {
  // The length check comes before the texture is destroyed, so a refused key leaves the old icon
  // and caption untouched.
  if (key.length > cMenuTextKey::kCapacity) return false;
  // The old copy is freed first; a null texture leaves the button with no icon.
  mIconTexture.Destroy();
  mHasIcon = texture != nullptr;
  if (mHasIcon) mIconTexture.Create(*texture);
  mCaptionKey.Set(key);
  mTouchIconRequested = touchIcon;
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  // mTouchIconRequested keeps the value asked for, but icon taps are turned off whenever the param
  // holder reports FreeTexturesFromMainMemory.
  mTouchIcon = touchIcon && !(holder != nullptr && holder->FreeTexturesFromMainMemory());
  mIconWidth = iconWidth;
  // An inactive button keeps the new icon and key until its next Activate.
  if (HasFlags(kFlagActive)) ShowButton();
  return true;
}

void cGUIShortcutButton::Activate() {
  SetFlags(kFlagActive);
  mTouch.Activate();
  ShowButton();
}

void cGUIShortcutButton::Deactivate() {
  ClearFlags(kFlagActive);
  mTouch.Deactivate();
  HideButton();
}

// Unlike Deactivate, this also drops the icon, so a later Activate shows text only until Setup
// runs again.
void cGUIShortcutButton::Deactivated() {
  mIconTexture.Destroy();
  mHasIcon = false;
  mTouch.Deactivate();
  ClearFlags(kFlagActive | kFlagProcessing);
  HideButton();
}

void cGUIShortcutButton::ShowButton() {
  cGUIJYModelNode* model = cGUIJYModelNode::AsModelNode(mOwner.GetNode());
  if (model != nullptr) cGUIJYMovieNode::ApplyVisibility(model->GetRootSpace(), true);
  // The caption: the key's text, cut to the copy's size, upper-cased when
  // the node asks for it.
  std::uint16_t copy[kCaptionCapacity];
  Jy::StaticUcs2 caption(copy, kCaptionCapacity);
  caption.length = 0;
  if (const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder()) {
    const Jy::Ucs2& text = holder->GetText(mCaptionKey.View());
    // Without a param holder the caption stays empty; a longer text keeps its first
    // kCaptionCapacity characters.
    const std::int32_t n = std::min(text.length, kCaptionCapacity);
    std::copy(text.data, text.data + n, copy);
    caption.length = n;
  }
  const auto* node = dynamic_cast<const cGUIJYTextNode*>(mCaption.GetNode());
  if (node != nullptr && node->mUpperCase) {
    std::uint16_t upper[kCaptionCapacity];
    Jy::StaticUcs2 shown(upper, kCaptionCapacity);
    // The upper-cased text is built in a second buffer and copied back with its own length.
    GUI::cGUITextCreator::MakeUpper(caption.view(), shown);
    std::copy(upper, upper + shown.length, copy);
    caption.length = shown.length;
  }
  cGUIJYPlaneNode* icon = mIcon.AsPlane();
  cRenderableTextObject* text = mCaption.AsText();
  float offset = 0.0f;
  if (text != nullptr && node != nullptr) {
    // The box is shifted left by half its width to centre it. For example, a 200-wide box starts
    // at -100; with a 40-wide icon this becomes -120 + kIconGap.
    offset = -text->GetBoxWidth() / 2.0f;
    if (mHasIcon) offset += -mIconWidth / 2.0f + kIconGap;
    text->SetBoxOffsetX(offset);
    text->SetScaleText(caption.view(), node->mVAlign, node->mHAlign, node->mFontSize, 12.0f, 1.0f, true,
                       0.0f);
    // The box offset has changed, so the cached world matrix is invalidated.
    mCaption.InvalidateWorldMatrix();
  }
  // This width is the one CheckTouch uses for the caption strip.
  mCaptionWidth = text != nullptr ? text->GetTextInfo().width : 0.0f;
  if (mHasIcon) {
    if (icon != nullptr) icon->SetTexture(&mIconTexture);
    // For example, a 120-wide caption and a 40-wide icon give 160 + kIconGap.
    mWidth = mCaptionWidth + mIconWidth + kIconGap;
  } else {
    // Without an icon, the plane returns to its default texture and is hidden.
    if (icon != nullptr) icon->SetDefaultTexture(false);
    mIcon.Hide();
    mWidth = mCaptionWidth;
  }
  mHeight = text != nullptr ? text->GetTextInfo().height : 0.0f;
}

// Hides the node tree, blanks the caption and zeroes every size, so layout gives the button no
// room.
void cGUIShortcutButton::HideButton() {
  cGUIJYModelNode* model = cGUIJYModelNode::AsModelNode(mOwner.GetNode());
  if (model != nullptr) cGUIJYMovieNode::ApplyVisibility(model->GetRootSpace(), false);
  if (cRenderableTextObject* text = mCaption.AsText()) {
    const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
    const Jy::PureUcs2 empty = holder != nullptr
                                   ? Jy::PureUcs2(holder->GetEmptyText().data, holder->GetEmptyText().length)
                                   : Jy::PureUcs2();
    text->SetText(empty, 1, 4, 1.0f, true, 0.0f);
  }
  if (cGUIJYPlaneNode* icon = mIcon.AsPlane()) icon->SetDefaultTexture(false);
  mWidth = 0.0f;
  mHeight = 0.0f;
  mCaptionWidth = 0.0f;
}

void cGUIShortcutButton::SetLayoutPosition(Jy::Fp::Transformable* space, const Jy::Matrix_float& matrix) {
  Jy::Matrix_float placed = matrix;
  // With an icon, the x translation moves by kIconShift and y is zeroed; otherwise the matrix
  // passes through unchanged.
  if (mHasIcon) {
    placed.m[12] += kIconShift;
    placed.m[13] = 0.0f;
  }
  cGUIButtonComponent::SetLayoutPosition(space, placed);
}

bool cGUIShortcutButton::CheckTouch(const GUI::sTouchEventData& event) const {
  // Only ray touches are tested; any other kind misses.
  if ((event.flags & GUI::sTouchEventData::kFlagRay) == 0) return false;
  const Jy::Point3_float origin(event.rayOrigin[0], event.rayOrigin[1], event.rayOrigin[2]);
  const Jy::Vector3_float along(event.rayDirection[0], event.rayDirection[1], event.rayDirection[2]);
  // A segment parameter below 1.5 counts as a hit. The icon is tried first, and only when icon
  // taps are on.
  if (mTouchIcon && mIcon.IntersectSegmentMin(origin, along) < 1.5f) return true;
  const cGUIJYRectangleAreaNode* area = mArea.AsArea();
  if (area == nullptr) return false;
  const float t = area->IntersectSegmentMin(origin, along);
  if (t >= 1.5f) return false;
  // Only the area's part from its left edge across the caption counts.
  const float x = area->GetDistance(origin, along, t).x;
  const float half = area->GetWidth() / 2.0f;
  // x is measured from the area's centre. For example, with a 200-wide area and a 120-wide
  // caption, hits run from x = -100 to x = 20.
  return -half <= x && x + half <= mCaptionWidth;
}
