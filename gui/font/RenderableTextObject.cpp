/*
 * Shows one GUI text through a dynamic renderable that has its own clone of a text material. Init
 * fixes the box and its offset from the rectangle's transform, the font and the material
 * parameters. The Set calls then lay the text out on the GUI's shared text creator, measure it
 * into mTextInfo and build its quads into mTarget. The creator's lines belong to whichever layout
 * ran last, so each Set call records its arguments in mLast. When building isn't possible yet,
 * mBuildPending is set and OnUpload replays the call. OnRemoveFrom drops the GPU side and marks a
 * set text for rebuilding.
 */
#include "gui/font/RenderableTextObject.h"

#include <algorithm>
#include <cstring>

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/font/GUIBasicFont.h"
#include "jy/core/Matrix.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/GuideShapes.h"
#include "jy/scene/Scene.h"

namespace {

// Null when there is no param holder or it has no context; callers then skip the GPU work.
Jy::GraphicsContext* guiContext() {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  return holder != nullptr ? holder->GetGraphicsContext() : nullptr;
}

// Indices are kept in 8 bits. A missing parameter, or one past 127, becomes −1, which SetFloats
// ignores.
std::int8_t parameterIndex(const Jy::EffectMaterial& material, const char* name) {
  const std::int32_t index = material.findParameterIndexByName(Jy::PureString(name));
  return index >= 0 && index <= 127 ? static_cast<std::int8_t>(index) : std::int8_t{-1};
}

// The same test as the list layout uses: the block starts inside the box and ends within it, with
// 0.01 of slack on the far edges.
bool fits(const GUI::cGUITextCreator::sTextInfo& info, float width, float height) {
  return info.x >= 0.0f && info.y >= 0.0f && info.x + info.width - 0.01f < width &&
         info.y + info.height - 0.01f < height;
}

}  // namespace

// The vertex layout (three position floats, two texture floats, one stream the size of sVertex)
// and the 16-bit index type match what the text creator writes. mTarget points at this renderable
// so that builds land in it.
cRenderableTextObject::cRenderableTextObject(std::int32_t materialIndex, bool large)
    : mLarge(large), mMaterialIndex(materialIndex) {
  mRenderable.addVertexElement(Jy::VertexElementType::Float3, Jy::VertexElementUsage::Position, 0);
  mRenderable.addVertexElement(Jy::VertexElementType::Float2, Jy::VertexElementUsage::TexCoord, 0);
  mRenderable.addStream(static_cast<std::int32_t>(sizeof(GUI::cGUITextCreator::sVertex)));
  mRenderable.indexType = Jy::SimpleDynamicRenderable::index16;
  mTarget.renderable = &mRenderable;
}

cRenderableTextObject::~cRenderableTextObject() {
  mTextSet = false;
  mTarget.vertexCount = 0;
  mTarget.indexCount = 0;
  mRenderable.renderEnabled = false;
  // The GPU side is removed only when a context exists.
  if (Jy::GraphicsContext* context = guiContext()) RemoveFrom(*context);
  mRenderable.drawCount = 0;
}

// ---------------------------------------------------------------- set-up

void cRenderableTextObject::Init(GUI::cGUIBasicFont* font, Jy::Fp::Transformable_MaxRectangle* rectangle,
                                 float fontSize, Jy::EffectMaterial* material, bool pixelSnap) {
  // The box offset from the rectangle's transform origin is half the width to the left and half
  // the height up, since vertex y grows upward. Example: a 200 by 100 rectangle gives an offset of
  // (−100, 50).
  mBoxWidth = rectangle != nullptr ? rectangle->width : 0.0f;
  mBoxHeight = rectangle != nullptr ? rectangle->length : 0.0f;
  mBoxOffsetX = -mBoxWidth / 2.0f;
  mBoxOffsetY = mBoxHeight / 2.0f;
  CommonInit(font, rectangle, fontSize, material, pixelSnap);
}

// origin places the box as fractions of the rectangle, and factor scales the box. Origin (0, 0)
// with factor (1, 1) matches the other Init, while origin (0.5, 0.5) gives an offset of (0, 0).
void cRenderableTextObject::Init(GUI::cGUIBasicFont* font, Jy::Fp::Transformable_MaxRectangle* rectangle,
                                 Jy::Point2_float origin, Jy::Point2_float factor, float fontSize,
                                 Jy::EffectMaterial* material, bool pixelSnap) {
  const float width = rectangle != nullptr ? rectangle->width : 0.0f;
  const float height = rectangle != nullptr ? rectangle->length : 0.0f;
  mBoxWidth = width * factor.x;
  mBoxHeight = height * factor.y;
  mBoxOffsetX = width * (origin.x - 0.5f);
  mBoxOffsetY = height * (0.5f - origin.y);
  CommonInit(font, rectangle, fontSize, material, pixelSnap);
}

void cRenderableTextObject::CommonInit(GUI::cGUIBasicFont* font,
                                       Jy::Fp::Transformable_MaxRectangle* rectangle, float fontSize,
                                       Jy::EffectMaterial* material, bool pixelSnap) {
  Jy::GraphicsContext* context = guiContext();
  // The material is cloned only on the first Init. Later Inits keep the clone and copy only the
  // render priority.
  if (mMaterial.get() == nullptr) {
    if (material != nullptr) {
      auto* clone = static_cast<Jy::EffectMaterial*>(material->clone());
      Jy::materialRepository.add(*clone, true);
      if (context != nullptr) clone->upload(*context, false);
      mMaterial = clone;
      mRenderable.setMaterial(*clone);
      // Parameter indices are looked up once on the clone. A missing parameter gets −1, and its
      // setter then does nothing.
      mAlphaIndex = parameterIndex(*clone, "alpha");
      mColorIndex = parameterIndex(*clone, "color");
      mFadeHorizontalIndex = parameterIndex(*clone, "fadeHorizontal");
      mFadeVerticalIndex = parameterIndex(*clone, "fadeVertical");
      mOutlineColorIndex = parameterIndex(*clone, "outlineColor");
    }
  } else if (material != nullptr) {
    mMaterial->renderPriority = material->renderPriority;
  }
  mPixelSnap = pixelSnap;
  mFontSize = fontSize;
  mFont = font;
  const float p = GUI::VertexToPixelScale();
  // The offsets snap to the pixel grid before SetWorldMatrix uses them.
  mBoxOffsetX = GUI::SnapToPixels(mBoxOffsetX, p);
  mBoxOffsetY = GUI::SnapToPixels(mBoxOffsetY, p);
  const float white[3] = {1.0f, 1.0f, 1.0f};
  SetFloats(mColorIndex, white, 3);
  // Each Init restores white text at alpha 0.5.
  SetAlpha(0.5f);
  if (context != nullptr)
    GUI::cGUITextCreator::Reserve(mTarget, kFirstVertexCapacity, kFirstIndexCapacity, *context);
  mTarget.vertexCount = 0;
  mTarget.indexCount = 0;
  mRenderable.drawCount = 0;
  SetTexture(font != nullptr ? font->GetTexture() : nullptr);
  if (rectangle != nullptr) {
    SetWorldMatrix(rectangle->worldMatrix());
    SetDefaultBorder(*rectangle);
  }
  mInitialized = true;
  // Without a context the handler's next upload makes the GPU side.
  if (context != nullptr && mMaterial.get() != nullptr) SetUploaded(true);
  // Any earlier text is forgotten and the renderable is hidden until the next Set call shows it.
  mTextSet = false;
  mBuildPending = false;
  mLast = sLastText{};
  if (mRenderable.renderEnabled) {
    mRenderable.renderEnabled = false;
    mRenderable.setDirty(Jy::Fp::Space::dirtyVisibility);
  }
}

// Adds the box offset along the matrix's first two axes (elements 0–2 and 4–6) to its translation
// (12–14), so the offset follows the rectangle's rotation and scale. Pixel snapping then rounds
// only the x and y of the translation.
void cRenderableTextObject::SetWorldMatrix(const Jy::Matrix_float& matrix) {
  Jy::Matrix_float world = matrix;
  for (int k = 0; k < 3; ++k) world.m[12 + k] += mBoxOffsetX * matrix.m[k] + mBoxOffsetY * matrix.m[4 + k];
  if (mPixelSnap) {
    const float p = GUI::VertexToPixelScale();
    world.m[12] = GUI::SnapToPixels(world.m[12], p);
    world.m[13] = GUI::SnapToPixels(world.m[13], p);
  }
  mRenderable.setWorldMatrix(world);
}

// a to d are fractions of the width and e to h fractions of the height. Each four-float fade
// parameter is built from the distances between pairs of those points: B−A and C−D across, K−G and
// E−F down.
void cRenderableTextObject::SetDefaultBorder(const Jy::Fp::Transformable_MaxRectangle& rectangle, float a,
                                             float b, float c, float d, float e, float f, float g, float h) {
  const float w = rectangle.width;
  const float hh = rectangle.length;
  const float A = w * a, B = w * b, C = w * c, D = w * d;
  const float E = hh * e, F = hh * f, G = hh * g, K = hh * h;
  const float horizontal[4] = {1.0f + A / (B - A), 1.0f / (B - A), 1.0f / (C - D), 1.0f + D / (C - D)};
  const float vertical[4] = {1.0f - K / (K - G), 1.0f / (K - G), 1.0f / (E - F), 1.0f - E / (E - F)};
  SetFloats(mFadeHorizontalIndex, horizontal, 4);
  SetFloats(mFadeVerticalIndex, vertical, 4);
}

// ---------------------------------------------------------------- material

void cRenderableTextObject::SetFloats(std::int8_t index, const float* values, std::int32_t count) {
  Jy::EffectMaterial* material = mMaterial.get();
  if (material == nullptr || index < 0 || index >= material->parameters.count) return;
  std::memcpy(material->parameters[index].value, values, sizeof(float) * static_cast<std::size_t>(count));
  material->instanceHashDirty = true;
}

void cRenderableTextObject::SetColor(const Jy::ColorRgb3f& color) {
  const float rgb[3] = {color.red, color.green, color.blue};
  SetFloats(mColorIndex, rgb, 3);
}

void cRenderableTextObject::SetAlpha(float alpha) {
  Jy::EffectMaterial* material = mMaterial.get();
  if (material == nullptr || mAlphaIndex < 0 || mAlphaIndex >= material->parameters.count) return;
  // Compared first so that an unchanged alpha doesn't dirty the instance hash.
  float old = 0.0f;
  std::memcpy(&old, material->parameters[mAlphaIndex].value, 4);
  if (old != alpha) SetFloats(mAlphaIndex, &alpha, 1);
}

void cRenderableTextObject::SetTexture(Jy::Texture* texture) {
  Jy::EffectMaterial* material = mMaterial.get();
  if (material == nullptr) return;
  // Looked up by name at every call, and set only when that parameter holds a texture.
  const std::int32_t index = material->findParameterIndexByName(Jy::PureString("textureSampler"));
  if (index >= 0 && material->parameters[index].type == Jy::EffectMaterial::typeTexture)
    material->setParameterValue(index, texture);
}

// ---------------------------------------------------------------- texts

float cRenderableTextObject::StartSize(float requested) const {
  // Returns the first positive of the requested size and the object's size, otherwise the font's
  // own size.
  if (requested > 0.0f) return requested;
  if (mFontSize > 0.0f) return mFontSize;
  return mFont != nullptr ? mFont->GetFontSize() : 0.0f;
}

bool cRenderableTextObject::CanBuild() const { return IsUploaded() && GUI::gGUI.IsInitialized(); }

void cRenderableTextObject::Build() {
  // Builds from the creator's current lines, so it must directly follow this object's layout.
  // Otherwise the build is left pending for OnUpload.
  mBuildPending = !CanBuild();
  if (!mBuildPending && mFont != nullptr) GUI::gGUI.GetTextCreator().CreateRenderable(mTarget, *mFont);
}

void cRenderableTextObject::Show() {
  mTextSet = true;
  if (!mRenderable.renderEnabled) {
    mRenderable.renderEnabled = true;
    mRenderable.setDirty(Jy::Fp::Space::dirtyVisibility);
  }
}

void cRenderableTextObject::SetText(const Jy::PureUcs2& text, std::int32_t vertical, std::int32_t horizontal,
                                    float letterSpacing, bool trim, float lineSpacing) {
  // mTextInfo is cleared first, so a missing font leaves a zero measure while mLast still records
  // the call.
  mTextInfo = sTextInfo{};
  mLast =
      sLastText{eKind::plain, text, {}, vertical, horizontal, 0.0f, 0.0f, letterSpacing, lineSpacing, trim};
  if (mFont == nullptr) return;
  GUI::cGUITextCreator& creator = GUI::gGUI.GetTextCreator();
  // Not absolute: WrapText scales the start size by the font scale itself. The size is truncated
  // to a whole number.
  creator.WrapText(text, *mFont, static_cast<std::int32_t>(StartSize(0.0f)), mBoxWidth, mBoxHeight,
                   letterSpacing, trim, lineSpacing, false);
  creator.SetAlign(vertical, horizontal, mBoxWidth, mBoxHeight, Jy::PureUcs2(), 0.0f);
  Build();
  // Measured after the build, which leaves the creator's lines unchanged.
  creator.GetTextInfo(mTextInfo);
  Show();
}

void cRenderableTextObject::SetScaleText(const Jy::PureUcs2& text, std::int32_t vertical,
                                         std::int32_t horizontal, float fontSize, float minimumSize,
                                         float letterSpacing, bool trim, float lineSpacing) {
  mTextInfo = sTextInfo{};
  mLast = sLastText{eKind::scaled, text,          {},          vertical, horizontal, fontSize,
                    minimumSize,   letterSpacing, lineSpacing, trim};
  if (mFont == nullptr) return;
  // Whole sizes from the scaled start.
  const auto start = static_cast<float>(static_cast<std::int32_t>(GUI::FontScale() * StartSize(fontSize)));
  ShrinkToFit(text, vertical, horizontal, start, static_cast<float>(static_cast<std::int32_t>(minimumSize)),
              false, letterSpacing, trim, lineSpacing);
  Build();
  Show();
}

void cRenderableTextObject::SetListText(const Jy::PureUcs2& text, const Jy::PureUcs2& itemPrefix,
                                        std::int32_t vertical, std::int32_t horizontal, float minimumSize,
                                        bool trim, float lineSpacing) {
  mTextInfo = sTextInfo{};
  mLast = sLastText{eKind::list, text,        itemPrefix, vertical,    horizontal,
                    0.0f,        minimumSize, 0.0f,       lineSpacing, trim};
  if (mFont == nullptr) return;
  GUI::cGUITextCreator& creator = GUI::gGUI.GetTextCreator();
  const auto size = static_cast<std::int32_t>(StartSize(0.0f));
  // The minimum is kept at 1 or more.
  const std::int32_t minimum = std::max(1, static_cast<std::int32_t>(minimumSize));
  mBuildPending = !CanBuild();
  if (mBuildPending) {
    // The layout alone, so that the text info is right; the quads follow
    // at the upload.
    creator.LayoutListText(text, itemPrefix, *mFont, size, minimum, mBoxWidth, mBoxHeight, vertical,
                           horizontal, trim, lineSpacing);
  } else {
    creator.CreateListText(text, itemPrefix, mTarget, *mFont, size, minimum, mBoxWidth, mBoxHeight, vertical,
                           horizontal, trim, lineSpacing);
  }
  creator.GetTextInfo(mTextInfo);
  Show();
}

void cRenderableTextObject::SetPlayerName(const Jy::PureUcs2& text, std::int32_t vertical,
                                          std::int32_t horizontal, float fontSize, float minimumSize,
                                          float letterSpacing, bool trim, float lineSpacing) {
  mTextInfo = sTextInfo{};
  mLast = sLastText{eKind::name, text,          {},          vertical, horizontal, fontSize,
                    minimumSize, letterSpacing, lineSpacing, trim};
  if (mFont == nullptr) return;
  // The name is copied into the object's own buffer, cut to kMaxNameCharacters, and laid out from
  // there.
  const std::int32_t length = std::min(text.length, kMaxNameCharacters);
  if (length < text.length && !mLoggedLongName) {
    JY_LOG(log_gui, Jy::logWarning, "a player name is longer than %n characters: the rest is cut",
           kMaxNameCharacters);
    mLoggedLongName = true;
  }
  if (length > 0) std::memcpy(mName, text.data, sizeof(std::uint16_t) * static_cast<std::size_t>(length));
  const Jy::PureUcs2 name(mName, length);
  // Unlike SetScaleText, the start isn't truncated, and oneLine asks for a single line.
  ShrinkToFit(name, vertical, horizontal, GUI::FontScale() * StartSize(fontSize), minimumSize, true,
              letterSpacing, trim, lineSpacing);
  Build();
  Show();
}

// Lays the text out at falling sizes, 2 at a time. It keeps the first size that fits without a
// forced break, and on one line for a name. If none fits, the last size tried stays laid out. Each
// try is absolute because start is already scaled.
void cRenderableTextObject::ShrinkToFit(const Jy::PureUcs2& text, std::int32_t vertical,
                                        std::int32_t horizontal, float start, float minimum, bool oneLine,
                                        float letterSpacing, bool trim, float lineSpacing) {
  GUI::cGUITextCreator& creator = GUI::gGUI.GetTextCreator();
  // Sizes stay positive. A caption tries the minimum itself, a name stops
  // above it; either starting below it (or a name that is empty) is laid
  // out once at the minimum.
  minimum = std::max(1.0f, minimum);
  float size = start;
  // Example with minimum 24: a caption from 30 tries 30, 28, 26 and 24, while a name tries 30, 28
  // and 26. A name starting at 24 or below, or an empty one, gets a single try at 24 without the
  // one-line rule.
  if (size < minimum || (oneLine && (size <= minimum || text.length == 0))) {
    size = minimum;
    oneLine = false;
  }
  bool first = true;
  while (first || (oneLine ? size > minimum : size >= minimum)) {
    first = false;
    mTextInfo = creator.GetTextInfo(text, *mFont, static_cast<std::int32_t>(size), mBoxWidth, mBoxHeight,
                                    vertical, horizontal, letterSpacing, trim, lineSpacing, true);
    if (!mTextInfo.forced && fits(mTextInfo, mBoxWidth, mBoxHeight) && (!oneLine || mTextInfo.lineCount == 1))
      break;
    size -= 2.0f;
  }
}

void cRenderableTextObject::Replay() {
  // Copied first, because each Set call below overwrites mLast.
  const sLastText last = mLast;
  switch (last.kind) {
    case eKind::plain:
      SetText(last.text, last.vertical, last.horizontal, last.letterSpacing, last.trim, last.lineSpacing);
      break;
    case eKind::scaled:
      SetScaleText(last.text, last.vertical, last.horizontal, last.fontSize, last.minimumSize,
                   last.letterSpacing, last.trim, last.lineSpacing);
      break;
    case eKind::list:
      SetListText(last.text, last.prefix, last.vertical, last.horizontal, last.minimumSize, last.trim,
                  last.lineSpacing);
      break;
    case eKind::name:
      SetPlayerName(last.text, last.vertical, last.horizontal, last.fontSize, last.minimumSize,
                    last.letterSpacing, last.trim, last.lineSpacing);
      break;
    case eKind::none:
      break;
  }
}

// Clears the texture, hides the renderable and forgets the last text, so a later upload replays
// nothing.
void cRenderableTextObject::ResetText() {
  SetTexture(nullptr);
  mTextSet = false;
  mBuildPending = false;
  mLast = sLastText{};
  mTarget.vertexCount = 0;
  mTarget.indexCount = 0;
  mRenderable.draws[0].count = 0;
  mRenderable.renderEnabled = false;
  mRenderable.setDirty(Jy::Fp::Space::dirtyVisibility);
}

// Also detaches the font: Set calls then only record their arguments until an Init gives a font
// again.
void cRenderableTextObject::Release() {
  ResetText();
  mInUse = false;
  mFont = nullptr;
}

// ---------------------------------------------------------------- GPU

void cRenderableTextObject::AddRenderableTo(Jy::Fp::Scene* scene) {
  if (scene != nullptr) scene->addRenderable(mRenderable);
}

void cRenderableTextObject::RemoveRenderableFrom(Jy::Fp::Scene* scene) {
  if (scene != nullptr) scene->removeRenderable(mRenderable);
}

// Remakes the GPU side at no less than the first capacities. The renderable's counts are matched
// to mTarget's capacities so that Reserve's later comparisons hold. It also re-sets the font
// texture and replays a pending text.
void cRenderableTextObject::OnUpload(Jy::GraphicsContext& context) {
  if (!mInitialized) return;
  if (mTarget.vertexCapacity < kFirstVertexCapacity || mTarget.indexCapacity < kFirstIndexCapacity) {
    mTarget.vertexCapacity = std::max(mTarget.vertexCapacity, kFirstVertexCapacity);
    mTarget.indexCapacity = std::max(mTarget.indexCapacity, kFirstIndexCapacity);
  }
  mRenderable.vertexCount = mTarget.vertexCapacity;
  mRenderable.indexCount = mTarget.indexCapacity;
  mRenderable.upload(context, false);
  if (mMaterial.get() != nullptr) mMaterial->upload(context, false);
  SetUploaded(true);
  if (mFont != nullptr) SetTexture(mFont->GetTexture());
  // Replay lays the text out again, since the shared creator's lines may by now belong to another
  // object.
  if (mBuildPending) Replay();
}

void cRenderableTextObject::OnRemoveFrom(Jy::GraphicsContext& context) {
  if (!mInitialized || mMaterial.get() == nullptr) return;
  mRenderable.removeFrom(context);
  mMaterial->removeFrom(context);
  // The buffers went with the context: the text is built again at the
  // next upload.
  mBuildPending = mTextSet;
}
