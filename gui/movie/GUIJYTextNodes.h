#pragma once

#include <cstdint>

#include "gui/movie/GUIJYMovieNode.h"
#include "jy/core/IString.h"
#include "jy/core/Tuple.h"

namespace Jy {
class EffectMaterial;
namespace Fp {
class Transformable_MaxRectangle;
}
}  // namespace Jy

namespace GUI {
class cGUIBasicFont;
}

class cRenderableTextObject;

// The nodes that put text on a rectangle shape of their model. While shown
// a text node borrows a text object from the graphics library's pool, sets
// it up with its font, rectangle, text material and colours, and gives it
// back at Hide; components set its texts through a node owner. A rectangle
// the model lacks leaves the node without a text object (logged once): it
// shows nothing.
class cGUIJYTextNode : public cGUIJYMovieNode {
  RTI_DECLARE_ABSTRACT_CLASS(cGUIJYTextNode)

 public:
  // The text creator's codes: centre the lines vertically, align left.
  static constexpr std::int16_t kDefaultVAlign = 2;
  static constexpr std::int16_t kDefaultHAlign = 4;
  // Configured priorities from this one up are put on the material.
  static constexpr std::int32_t kRenderPriorityThreshold = 1;
  // What the static text's upper-case copy holds.
  static constexpr std::int32_t kUpperCaseCapacity = 256;

  cGUIJYTextNode() : cGUIJYMovieNode(kKindText, kFlagVisible) {}
  ~cGUIJYTextNode() override;

  void PostInitialize() override {}
  void Process(float) override {}
  // Placed on the rectangle again when the parent moved.
  void ValidateWorldMatrix() override;
  void Hide(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void SetVisibility(bool visible) override;
  cGUIJYMovieNode* GetParent() const override { return mParent; }
  virtual GUI::cGUIBasicFont* GetFont() const = 0;

  // 0xRRGGBB as components of 0..1.
  Jy::ColorRgb3f GetColor() const { return ToColor(mColor); }
  Jy::ColorRgb3f GetSelectionColor() const { return ToColor(mSelectionColor); }
  void SetColor(std::int32_t color) { mColor = color; }
  void SetSelectionColor(std::int32_t color) { mSelectionColor = color; }
  static Jy::ColorRgb3f ToColor(std::int32_t rgb);

  // The borrowed text object; null while hidden or without a rectangle.
  cRenderableTextObject* GetTextObject() const { return mText; }
  Jy::Fp::Transformable_MaxRectangle* GetRectangle() const { return mRectangle; }

  float mFontSize = -1.0f;
  std::int16_t mVAlign = kDefaultVAlign;
  std::int16_t mHAlign = kDefaultHAlign;
  std::int16_t mRenderPriority = -1;
  float mAlpha = 0.5f;
  // Below -0.5: the alpha.
  float mSelectionAlpha = -1.0f;
  bool mUpperCase = false;
  bool mLarge = false;
  bool mCorrectPixels = true;
  std::int8_t mMaterialIndex = 0;
  std::int8_t mLineSpacing = 0;

 protected:
  // What every text node's Initialize does.
  void InitializeText(cGUIJYMovieNode* parent);
  // The configured size, or the font's own for 0 or less.
  float ShowSize(const GUI::cGUIBasicFont* font) const;
  // The shown bit set and the text object taken from the pool for the
  // rectangle; false (logged once) without a rectangle.
  bool TakeTextObject(cGraphicsLib* lib, Jy::Fp::Transformable_MaxRectangle* rectangle,
                      std::int32_t materialIndex);
  // Colours, alpha, the render priority, into the scene, the visible bit.
  void FinishShow(Jy::Fp::Scene* scene);
  // The copy of the properties every text node's Clone makes.
  void CopyTextTo(cGUIJYTextNode& copy, cGUIJYMovieNode* parent) const;
  // The font of an index of the GUI root's library; null, logged once,
  // outside it.
  GUI::cGUIBasicFont* FontOf(std::int32_t index) const;
  // The index of a declared font's name; -1, logged, for one the GUI does
  // not have.
  static std::int32_t FontIndexOf(const Jy::PureString& name);

  std::int32_t mColor = -1;
  std::int32_t mSelectionColor = -1;
  cRenderableTextObject* mText = nullptr;
  Jy::Fp::Transformable_MaxRectangle* mRectangle = nullptr;
  cGUIJYMovieNode* mParent = nullptr;
  bool mLoggedMissing = false;
  mutable bool mLoggedFont = false;
};

// A text the code sets ("Rectangle" of the parent's model, "Font").
class cGUIJYDynamicTextNode : public cGUIJYTextNode {
  RTI_DECLARE_CLASS_KIND(cGUIJYDynamicTextNode, tGUIMovieNodeClassRTI)

 public:
  void Initialize(cGUIJYMovieNode* parent, cGraphicsLib*) override { InitializeText(parent); }
  cGUIJYMovieNode* Clone(cGUIJYMovieNode* parent) const override;
  // Starts empty.
  void Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  GUI::cGUIBasicFont* GetFont() const override { return FontOf(mFontIndex); }

  void SetRectangleName(const Jy::PureString& name) { mRectangleName = name; }
  void SetFontName(const Jy::PureString& name) { mFontIndex = FontIndexOf(name); }
  std::int32_t GetFontIndex() const { return mFontIndex; }

 private:
  Jy::IString mRectangleName;
  std::int32_t mFontIndex = 0;
};

// A localised text of the GUI string table ("Text", a key), shrunk to fit
// down to "MinFontSize"; set again at every Show.
class cGUIJYStaticTextNode : public cGUIJYTextNode {
  RTI_DECLARE_CLASS_KIND(cGUIJYStaticTextNode, tGUIMovieNodeClassRTI)

 public:
  static constexpr std::int16_t kDefaultMinFontSize = 12;

  void Initialize(cGUIJYMovieNode* parent, cGraphicsLib*) override { InitializeText(parent); }
  cGUIJYMovieNode* Clone(cGUIJYMovieNode* parent) const override;
  void Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  GUI::cGUIBasicFont* GetFont() const override { return FontOf(mFontIndex); }

  void SetRectangleName(const Jy::PureString& name) { mRectangleName = name; }
  void SetTextKey(const Jy::PureString& key) { mTextKey = key; }
  void SetFontName(const Jy::PureString& name);
  std::int16_t GetFontIndex() const { return mFontIndex; }
  const Jy::IString& GetTextKey() const { return mTextKey; }

  std::int16_t mMinFontSize = kDefaultMinFontSize;

 private:
  Jy::IString mRectangleName;
  Jy::IString mTextKey;
  std::int16_t mFontIndex = 0;
};

// Sub texts sharing one rectangle, font and text material, each on its own
// part of the rectangle.
class cGUIJYTextGroupNode : public cGUIJYMovieNode {
  RTI_DECLARE_CLASS_KIND(cGUIJYTextGroupNode, tGUIMovieNodeClassRTI)

 public:
  cGUIJYTextGroupNode() : cGUIJYMovieNode(kKindTextGroup, kFlagVisible) {}

  void Initialize(cGUIJYMovieNode* parent, cGraphicsLib* lib) override;
  cGUIJYMovieNode* Clone(cGUIJYMovieNode* parent) const override;
  void PostInitialize() override {}
  void Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void Process(float) override {}
  void ValidateWorldMatrix() override;
  void InvalidateWorldMatrix() override { mWorldMatrixValid = false; }
  void Hide(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  void SetVisibility(bool visible) override { SetNodesVisibility(visible); }
  cGUIJYMovieNode* GetParent() const override { return mParent; }

  void SetRectangleName(const Jy::PureString& name) { mRectangleName = name; }
  void SetFontName(const Jy::PureString& name);
  std::int32_t GetFontIndex() const { return mFontIndex; }
  Jy::Fp::Transformable_MaxRectangle* GetRectangle() const { return mRectangle; }
  Jy::EffectMaterial* GetTextMaterial() const { return mTextMaterial; }
  bool IsWorldMatrixValid() const { return mWorldMatrixValid; }

  std::int8_t mMaterialIndex = 0;

 private:
  cGUIJYMovieNode* mParent = nullptr;
  Jy::IString mRectangleName;
  std::int32_t mFontIndex = 0;
  Jy::Fp::Transformable_MaxRectangle* mRectangle = nullptr;
  Jy::EffectMaterial* mTextMaterial = nullptr;
  bool mWorldMatrixValid = false;
  bool mLoggedMissing = false;
};

// A text on the part of its group's rectangle that "OffsetX", "OffsetY"
// (its top-left corner) and "SizeX", "SizeY" give, as fractions of the
// rectangle. One the description leaves out covers the whole rectangle in
// that direction.
class cGUIJYSubTextNode : public cGUIJYTextNode {
  RTI_DECLARE_CLASS_KIND(cGUIJYSubTextNode, tGUIMovieNodeClassRTI)

 public:
  void Initialize(cGUIJYMovieNode* parent, cGraphicsLib*) override { InitializeText(parent); }
  cGUIJYMovieNode* Clone(cGUIJYMovieNode* parent) const override;
  // A parent that is not a text group leaves the node without text.
  void Show(cGraphicsLib* lib, Jy::Fp::Scene* scene) override;
  GUI::cGUIBasicFont* GetFont() const override;

  void SetOffsetX(float value) { mOffset.x = value; }
  void SetOffsetY(float value) { mOffset.y = value; }
  void SetSizeX(float value) { mSize.x = value; }
  void SetSizeY(float value) { mSize.y = value; }
  const Jy::Point2_float& GetOffset() const { return mOffset; }
  const Jy::Point2_float& GetSize() const { return mSize; }

 private:
  cGUIJYTextGroupNode* Group() const;

  Jy::Point2_float mOffset{0.0f, 0.0f};
  Jy::Point2_float mSize{1.0f, 1.0f};
};
