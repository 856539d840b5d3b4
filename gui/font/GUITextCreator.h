#pragma once

#include <cstdint>
#include <memory>

#include "gui/font/GUIBasicFont.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Ucs2.h"

namespace Jy {
class GraphicsContext;
class SimpleDynamicRenderable;
}  // namespace Jy

namespace GUI {

// Lays UTF-16 texts out in boxes for the whole GUI (one, in the GUI root):
// wraps a text into lines no wider than the box (at spaces, or by the
// Japanese line-breaking rules), aligns the lines, measures them, lays out
// bulleted list texts and builds the glyph quads into a dynamic
// renderable. Sizes are on the scale of the font's own size; positions are
// GUI vertex units, y growing downward from the box top, and spacings and
// line starts snap to the param holder's pixel grid.
//
//     creator.WrapText(text, font, 24, width, height, 1.0f, true, 0.0f, false);
//     creator.SetAlign(cGUITextCreator::vTop, cGUITextCreator::hCentre, width, height, {}, 0.0f);
//     creator.GetTextInfo(info);
//     creator.CreateRenderable(target, font);
//
// The lines point into the text laid out: they stay valid only as long as
// that text, and every layout starts afresh. Main thread only.
class cGUITextCreator {
 public:
  // Bounds of one layout: longer texts are cut there (logged once).
  static constexpr std::int32_t kMaxQuads = 1600;
  static constexpr std::int32_t kMaxVertices = 4 * kMaxQuads;
  static constexpr std::int32_t kMaxIndices = 6 * kMaxQuads;
  static constexpr std::int32_t kMaxListCharacters = 2048;
  static constexpr std::int32_t kMaxListItems = 100;

  struct sTextLine {
    const std::uint16_t* start = nullptr;
    std::int32_t count = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    // The line was cut inside a word.
    bool forced = false;
  };

  struct sTextInfo {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    std::int32_t lineCount = 0;
    bool forced = false;
  };

  using sVertex = sTextVertex;

  // Vertical: 0 none (y untouched), 1 top, 2 centre, 3 bottom. Horizontal:
  // 0 none (x untouched), 2 centre each line, 4 left, 5 right, 6 centre the
  // block by its widest line, 7 bulleted list.
  enum eAlign : std::int32_t {
    vNone = 0,
    vTop = 1,
    vCentre = 2,
    vBottom = 3,
    hNone = 0,
    hCentre = 2,
    hLeft = 4,
    hRight = 5,
    hBlock = 6,
    hList = 7,
  };

  // The target of the glyph geometry: the renderable, its counts and the
  // capacities its GPU buffers were made with.
  struct cRenderable {
    Jy::SimpleDynamicRenderable* renderable = nullptr;
    std::int32_t vertexCount = 0;
    std::int32_t indexCount = 0;
    std::int32_t vertexCapacity = 0;
    std::int32_t indexCapacity = 0;
  };

  cGUITextCreator();
  ~cGUITextCreator();
  cGUITextCreator(const cGUITextCreator&) = delete;
  cGUITextCreator& operator=(const cGUITextCreator&) = delete;

  // Breaks the text into lines no wider than maxWidth. The size is scaled
  // by the font scale unless absolute; the box height is not used.
  void WrapText(const Jy::PureUcs2& text, const cGUIBasicFont& font, std::int32_t size, float maxWidth,
                float boxHeight, float letterSpacingFactor, bool trim, float lineSpacingFactor,
                bool absolute);
  // Sets each line's x and y; an invalid code leaves that axis alone (a
  // fault of the caller, logged once).
  void SetAlign(std::int32_t vertical, std::int32_t horizontal, float width, float height,
                const Jy::PureUcs2& listPrefix, float listIndent);
  void GetTextInfo(sTextInfo& info) const;
  // WrapText, SetAlign without a list prefix, GetTextInfo.
  sTextInfo GetTextInfo(const Jy::PureUcs2& text, const cGUIBasicFont& font, std::int32_t size, float width,
                        float height, std::int32_t vertical, std::int32_t horizontal,
                        float letterSpacingFactor, bool trim, float lineSpacingFactor, bool absolute);
  // Builds the quads of the current lines and copies them into the target
  // (its buffers grow when they are too small) on the param holder's
  // graphics context; without a context only the scratch quads are built.
  void CreateRenderable(cRenderable& target, const cGUIBasicFont& font);
  // Lays out a text whose items each begin with the prefix, shrinking from
  // size by 2 down to the minimum until it fits the box, with continuation
  // lines indented by the prefix width, and builds it. An empty prefix lays
  // the text out as it stands.
  void CreateListText(const Jy::PureUcs2& text, const Jy::PureUcs2& itemPrefix, cRenderable& target,
                      const cGUIBasicFont& font, std::int32_t size, std::int32_t minimumSize, float width,
                      float height, std::int32_t vertical, std::int32_t horizontal, bool trim,
                      float lineSpacingFactor);
  // CreateListText without the build: the lines and the creator's fields.
  void LayoutListText(const Jy::PureUcs2& text, const Jy::PureUcs2& itemPrefix, const cGUIBasicFont& font,
                      std::int32_t size, std::int32_t minimumSize, float width, float height,
                      std::int32_t vertical, std::int32_t horizontal, bool trim, float lineSpacingFactor);
  // Upper-cases ASCII and the Latin-1 letters into the output's buffer, at
  // most its capacity; other units are copied unchanged.
  static void MakeUpper(const Jy::PureUcs2& text, Jy::StaticUcs2& output);

  // Makes the target's GPU buffers hold at least that many vertices and
  // indices, making them again when they are smaller.
  static void Reserve(cRenderable& target, std::int32_t vertices, std::int32_t indices,
                      Jy::GraphicsContext& context);

  // Steps of the layout.
  void NewLine(const std::uint16_t* start);
  void CloseLine(sTextLine& line);
  void BreakLine(std::int32_t lineIndex);
  // Where the line may break (the index of the first character that moves
  // on), or -1; `moved` gets the advances of the characters that move.
  std::int32_t FindBreakPos(const sTextLine& line, float& moved) const;
  // Quads of one line into the scratch buffers.
  void CreateRenderableFromLine(const sTextLine& line, const cGUIBasicFont& font);
  // Whether a break between e and n (n starting the new line) is refused
  // by the Japanese rules.
  static bool IsKinsokuBreakRefused(std::uint16_t e, std::uint16_t n);

  void SetJapanese(bool japanese) { mJapanese = japanese; }
  bool IsJapanese() const { return mJapanese; }

  const Jy::DynamicArray<sTextLine>& GetLines() const { return mLines; }
  float GetLetterSpacing() const { return mLetterSpacing; }
  float GetLineSpacing() const { return mLineSpacing; }
  float GetSpaceWidth() const { return mSpaceWidth; }
  float GetGlyphScale() const { return mGlyphScale; }
  std::int32_t GetEffectiveSize() const { return mEffectiveSize; }
  // The quads of the last build.
  std::int32_t GetBuiltVertexCount() const { return mVertexCount; }
  std::int32_t GetBuiltIndexCount() const { return mIndexCount; }
  const sVertex* GetBuiltVertices() const { return mVertices.get(); }
  const std::uint16_t* GetBuiltIndices() const { return mIndices.get(); }

 private:
  float Advance(std::uint16_t code) const;
  void BuildQuads(const cGUIBasicFont& font);
  void LogQuadBound();
  void Commit(cRenderable& target, Jy::GraphicsContext& context);

  Jy::DynamicArray<sTextLine> mLines;
  float mLetterSpacing = 0.0f;
  float mLineSpacing = 0.0f;
  float mSpaceWidth = 0.0f;
  float mGlyphScale = 0.0f;
  // Never changed: glyph fonts get no letter spacing.
  float mLetterSpacingBase = 0.0f;
  std::int16_t mEffectiveSize = 0;
  bool mJapanese = false;
  bool mTrim = false;
  // The font of the layout running (for the advances of the break search).
  const cGUIBasicFont* mFont = nullptr;
  // Scratch, off the stack: quads of one text and the copy of a list text.
  std::unique_ptr<sVertex[]> mVertices;
  std::unique_ptr<std::uint16_t[]> mIndices;
  std::unique_ptr<std::uint16_t[]> mListCopy;
  std::int32_t mVertexCount = 0;
  std::int32_t mIndexCount = 0;
  bool mLoggedQuadBound = false;
  bool mLoggedListBound = false;
  bool mLoggedAlign = false;
};

}  // namespace GUI
