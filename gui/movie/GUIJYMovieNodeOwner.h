#pragma once

#include <cstdint>

#include "gui/movie/GUIJYMovie.h"
#include "jy/core/Matrix.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/core/Tuple.h"
#include "jy/core/Ucs2.h"

namespace Jy {
class Config;
class EffectMaterial;
namespace Fp {
class Model;
class Transformable;
}  // namespace Fp
}  // namespace Jy

class cGameGUIJYAnim;
class cGUIJYMovieNode;
class cGUIJYPlaneNode;
class cGUIJYRectangleAreaNode;
class cGUIJYTextNode;
class cRenderableTextObject;

// The handle through which components, screens and layers work with one
// node of a movie: it keeps the movie alive, gives typed access to what the
// node binds, and applies visibility, placement, clip borders, render
// priorities, texts and text colours to the node's subtree.
//
//     cGUIJYMovieNodeOwner button;
//     button.Set(movie, "Root.SelectionButton");
//     if (button.IsValid()) button.AsAnim()->Play();
//
// An accessor asked of a node kind it does not serve gives null, and an
// operation does nothing there (logged once per operation). Main thread
// only.
class cGUIJYMovieNodeOwner {
 public:
  // The corners of a clip area: top-left from and to, bottom-right from
  // and to.
  static constexpr std::int32_t kCorners = 4;
  // What the upper-case copy of a text set through the owner holds.
  static constexpr std::int32_t kUpperCaseCapacity = 2048;

  cGUIJYMovieNodeOwner() = default;
  virtual ~cGUIJYMovieNodeOwner() = default;
  cGUIJYMovieNodeOwner(const cGUIJYMovieNodeOwner&) = default;
  cGUIJYMovieNodeOwner& operator=(const cGUIJYMovieNodeOwner&) = default;

  // ---- binding
  // The path starts with "Root"; one that matches nothing binds no node.
  void Set(const Jy::SharedPointer<cGUIJYMovie>& movie, const Jy::PureString& path);
  void Set(const Jy::SharedPointer<cGUIJYMovie>& movie, cGUIJYMovieNode* node);
  bool IsValid() const { return mNode != nullptr; }
  void Invalidate();
  // The path's first name is a child of the bound node. Null when nothing
  // matches.
  cGUIJYMovieNode* FindNodeByName(const Jy::PureString& path) const;
  // The same for a node the caller requires: one that is missing stops the
  // program, naming the movie file and the path.
  cGUIJYMovieNode* GetNodeByName(const Jy::PureString& path) const;
  cGUIJYMovieNode* GetNode() const { return mNode; }
  const Jy::SharedPointer<cGUIJYMovie>& GetMovie() const { return mMovie; }

  // ---- typed access; null for another kind, and while the movie is hidden
  Jy::Fp::Model* AsModel() const;
  cGameGUIJYAnim* AsAnim() const;
  cGUIJYPlaneNode* AsPlane() const;
  Jy::Fp::Transformable* AsSpace() const;
  cRenderableTextObject* AsText() const;
  cGUIJYRectangleAreaNode* AsArea() const;
  // The data node's group, read by key.
  const Jy::Config* AsData() const;
  Jy::EffectMaterial* AsMaterial(std::int32_t surface) const;

  // ---- the subtree
  // Visibility only: the node is not shown in or hidden from the scene.
  void Show() const;
  void Hide() const;
  bool IsVisible() const;
  void SetWorldMatrix(const Jy::Matrix_float& matrix) const;
  static void SetWorldMatrix(cGUIJYMovieNode* node, const Jy::Matrix_float& matrix);
  void InvalidateWorldMatrix() const;
  static void InvalidateWorldMatrix(cGUIJYMovieNode* node);
  // Every material's priority := its node's "RenderPriority" + delta.
  void SetRenderPriority(std::int32_t delta) const;
  static void SetRenderPriority(cGUIJYMovieNode* node, std::int32_t delta);
  void RestoreRenderPriority() const { SetRenderPriority(0); }
  // The fade ramps of the other owner's clip area on the subtree.
  void SetWorldBorder(const cGUIJYMovieNodeOwner& clip, std::int32_t surface) const;
  static void SetWorldBorder(cGUIJYMovieNode* node, const Jy::Point3_float& topLeftFrom,
                             const Jy::Point3_float& topLeftTo, const Jy::Point3_float& bottomRightFrom,
                             const Jy::Point3_float& bottomRightTo, std::int32_t surface);
  // The same in each material's local frame.
  static void SetBorder(cGUIJYMovieNode* node, const Jy::Point2_float& topLeftFrom,
                        const Jy::Point2_float& topLeftTo, const Jy::Point2_float& bottomRightFrom,
                        const Jy::Point2_float& bottomRightTo, std::int32_t surface);
  // Writes "fadeHorizontal" and "fadeVertical" when the material has both.
  static void SetBorder(Jy::EffectMaterial* material, const Jy::Point2_float& topLeftFrom,
                        const Jy::Point2_float& topLeftTo, const Jy::Point2_float& bottomRightFrom,
                        const Jy::Point2_float& bottomRightTo);
  // The hit parameter along the vector; 1.5 or more is no hit.
  float IntersectSegmentMin(const Jy::Point3_float& point, const Jy::Vector3_float& vector) const;

  // ---- texts of a text node
  // A size of 0 or less is the node's "FontSize".
  void SetScaleText(const Jy::PureUcs2& text, float fontSize, float minimumSize) const;
  // A list: each line starts with the item prefix, laid out with the node's
  // vertical alignment and the given horizontal one.
  void SetListText(const Jy::PureUcs2& text, const Jy::PureUcs2& itemPrefix, std::int32_t horizontal,
                   float minimumSize, bool trim, float lineSpacing) const;
  void SetDefaultTextColor(bool withAlpha) const;
  void SetSelectionTextColor(bool withAlpha) const;
  // t = 0 the default colour, 1 the selection colour; not clamped.
  void AnimateSelectionColor(float t, bool withAlpha) const;

 private:
  // The bound text node's text object; null (logged once for another kind)
  // without one.
  cRenderableTextObject* TextOf(cGUIJYTextNode*& node) const;

  Jy::SharedPointer<cGUIJYMovie> mMovie;
  cGUIJYMovieNode* mNode = nullptr;
};
