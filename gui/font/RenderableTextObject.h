#pragma once

#include <cstdint>

#include "gui/font/GUITextCreator.h"
#include "gui/graphics/GUIManagedGraphicsResource.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/Tuple.h"
#include "jy/core/Ucs2.h"
#include "jy/scene/SimpleDynamicRenderable.h"

namespace Jy {
class EffectMaterial;
class Texture;
struct Matrix_float;
namespace Fp {
class Transformable_MaxRectangle;
}
}  // namespace Jy

namespace GUI {
class cGUIBasicFont;
}

// A text drawn on a rectangle of a movie model: a pooled dynamic renderable
// with its own clone of a GUI text material, filled by the GUI root's text
// creator. Its box covers the rectangle (or a part of it), and its texts
// wrap, align and shrink inside the box. The graphics library hands the
// objects out (GetTextObject) and a text gives its object back with
// Release. Main thread only.
//
//     cRenderableTextObject* text = lib.GetTextObject(0, false);
//     text->Init(font, rectangle, 24.0f, material, true);
//     text->SetScaleText(caption, 2, 6, 24.0f, 12.0f, 1.0f, true, 0.0f);
//     text->AddRenderableTo(scene);
class cRenderableTextObject : public cGUIManagedGraphicsResource {
 public:
  using sTextInfo = GUI::cGUITextCreator::sTextInfo;
  static constexpr std::int32_t kFirstVertexCapacity = 80;
  static constexpr std::int32_t kFirstIndexCapacity = 120;
  static constexpr std::int32_t kMaxNameCharacters = 256;

  cRenderableTextObject(std::int32_t materialIndex, bool large);
  ~cRenderableTextObject() override;

  // The box is the rectangle (its origin at the rectangle's centre).
  void Init(GUI::cGUIBasicFont* font, Jy::Fp::Transformable_MaxRectangle* rectangle, float fontSize,
            Jy::EffectMaterial* material, bool pixelSnap);
  // The box is the rectangle scaled by `factor`, its top-left corner at
  // `origin` ((0, 0) the rectangle's top-left corner, (1, 1) its
  // bottom-right).
  void Init(GUI::cGUIBasicFont* font, Jy::Fp::Transformable_MaxRectangle* rectangle, Jy::Point2_float origin,
            Jy::Point2_float factor, float fontSize, Jy::EffectMaterial* material, bool pixelSnap);

  void SetWorldMatrix(const Jy::Matrix_float& matrix);
  // The fade ramps: the text fades out between fractions a and b of the
  // rectangle's width on the left, c and d on the right, e and f at the
  // bottom and g and h at the top.
  void SetDefaultBorder(const Jy::Fp::Transformable_MaxRectangle& rectangle, float a = -0.05f, float b = 0.0f,
                        float c = 1.0f, float d = 1.05f, float e = -0.05f, float f = 0.0f, float g = 1.0f,
                        float h = 1.05f);

  void SetText(const Jy::PureUcs2& text, std::int32_t vertical, std::int32_t horizontal, float letterSpacing,
               bool trim, float lineSpacing);
  // Shrinks from the font size by 2 until the text fits the box unbroken,
  // down to the minimum size. A size of 0 or less is the object's size.
  void SetScaleText(const Jy::PureUcs2& text, std::int32_t vertical, std::int32_t horizontal, float fontSize,
                    float minimumSize, float letterSpacing, bool trim, float lineSpacing);
  void SetListText(const Jy::PureUcs2& text, const Jy::PureUcs2& itemPrefix, std::int32_t vertical,
                   std::int32_t horizontal, float minimumSize, bool trim, float lineSpacing);
  // Shrink to fit on one line; names longer than 256 characters are cut.
  void SetPlayerName(const Jy::PureUcs2& text, std::int32_t vertical, std::int32_t horizontal, float fontSize,
                     float minimumSize, float letterSpacing, bool trim, float lineSpacing);
  void SetColor(const Jy::ColorRgb3f& color);
  void SetAlpha(float alpha);
  void ResetText();

  // The library's pool: `Release` gives the object back.
  void Release() override;
  bool IsInstanceOf(std::int32_t materialIndex, bool large) const {
    return materialIndex == mMaterialIndex && large == mLarge;
  }
  void AddRenderableTo(Jy::Fp::Scene* scene) override;
  void RemoveRenderableFrom(Jy::Fp::Scene* scene) override;

  bool IsInUse() const { return mInUse; }
  void SetInUse(bool inUse) { mInUse = inUse; }
  bool IsInitialized() const { return mInitialized; }
  bool IsTextSet() const { return mTextSet; }
  const sTextInfo& GetTextInfo() const { return mTextInfo; }
  // The text last set (whatever way it was laid out); empty before any.
  Jy::PureUcs2 GetLastText() const { return mLast.text; }
  GUI::cGUIBasicFont* GetFont() const { return mFont; }
  float GetFontSize() const { return mFontSize; }
  float GetBoxWidth() const { return mBoxWidth; }
  float GetBoxHeight() const { return mBoxHeight; }
  float GetBoxOffsetX() const { return mBoxOffsetX; }
  // Where the box starts across the rectangle, from its centre; the next
  // world matrix applies it.
  void SetBoxOffsetX(float x) { mBoxOffsetX = x; }
  float GetBoxOffsetY() const { return mBoxOffsetY; }
  // Where the box starts along the rectangle, from its centre (half the box
  // height at rest); the next world matrix applies it.
  void SetBoxOffsetY(float y) { mBoxOffsetY = y; }
  Jy::EffectMaterial* GetMaterial() const { return mMaterial.get(); }
  Jy::SimpleDynamicRenderable& GetRenderable() { return mRenderable; }
  std::int32_t GetVertexCount() const { return mTarget.vertexCount; }
  std::int32_t GetIndexCount() const { return mTarget.indexCount; }

 protected:
  void OnUpload(Jy::GraphicsContext& context) override;
  void OnRemoveFrom(Jy::GraphicsContext& context) override;

 private:
  void CommonInit(GUI::cGUIBasicFont* font, Jy::Fp::Transformable_MaxRectangle* rectangle, float fontSize,
                  Jy::EffectMaterial* material, bool pixelSnap);
  // The size texts start from: the given one, else the object's, else the
  // font's own.
  float StartSize(float requested) const;
  // Shrink to fit: from the start size down by 2, while not below the
  // minimum (names: while above it, and on one line only), the layout and
  // info of the last size tried staying.
  void ShrinkToFit(const Jy::PureUcs2& text, std::int32_t vertical, std::int32_t horizontal, float start,
                   float minimum, bool oneLine, float letterSpacing, bool trim, float lineSpacing);
  bool CanBuild() const;
  void Build();
  void Show();
  void SetFloats(std::int8_t index, const float* values, std::int32_t count);
  void SetTexture(Jy::Texture* texture);

  GUI::cGUIBasicFont* mFont = nullptr;
  float mFontSize = 0.0f;
  float mBoxOffsetX = 0.0f;
  float mBoxOffsetY = 0.0f;
  float mBoxWidth = 0.0f;
  float mBoxHeight = 0.0f;
  Jy::SharedPointer<Jy::EffectMaterial> mMaterial;
  Jy::SimpleDynamicRenderable mRenderable;
  GUI::cGUITextCreator::cRenderable mTarget;
  std::int8_t mAlphaIndex = -1;
  std::int8_t mColorIndex = -1;
  std::int8_t mFadeHorizontalIndex = -1;
  std::int8_t mFadeVerticalIndex = -1;
  std::int8_t mOutlineColorIndex = -1;
  bool mInitialized = false;
  bool mLarge = false;
  bool mInUse = false;
  bool mPixelSnap = true;
  std::int32_t mMaterialIndex = 0;
  bool mTextSet = false;
  sTextInfo mTextInfo;
  // The last text set, laid out again and built at the upload when it was
  // set before (its quads could not be built then).
  enum class eKind : std::int8_t { none, plain, scaled, list, name };
  struct sLastText {
    eKind kind = eKind::none;
    Jy::Ucs2 text;
    Jy::Ucs2 prefix;
    std::int32_t vertical = 0;
    std::int32_t horizontal = 0;
    float fontSize = 0.0f;
    float minimumSize = 0.0f;
    float letterSpacing = 0.0f;
    float lineSpacing = 0.0f;
    bool trim = false;
  };
  void Replay();
  sLastText mLast;
  bool mBuildPending = false;
  std::uint16_t mName[kMaxNameCharacters] = {};
  bool mLoggedLongName = false;
};
