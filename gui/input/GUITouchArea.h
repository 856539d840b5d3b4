#pragma once

#include <cstdint>

#include "gui/input/GUITouchInputHandler.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/Tuple.h"

// A touch area turns a drag over it into a value: sliders, scroll bars and
// dials read the value and its change at each update. The filter picks the
// drags it follows (any, horizontal, vertical); the type how the value is
// measured from the points of the drag:
//   0 the way from the start point over the area's size,
//   1 the point's place across the area, 0..1 each way,
//   2 the way from the start point,
//   3 the point itself.
// An area that claims fingers becomes the finger's owner once it drags and
// keeps following it anywhere on its plane.
class cGUITouchAreaBase : public GUI::cGUITouchInputHandler {
 public:
  enum eFilters : std::int32_t { kFilterAny = 0, kFilterHorizontal = 1, kFilterVertical = 2 };
  enum eTypes : std::int32_t { kTypeRelative = 0, kTypeAbsolute = 1, kTypeOffset = 2, kTypePoint = 3 };

  // What segment-plane tests answer for no hit; below kHit is a hit.
  static constexpr float kNoHit = 2.0f;
  static constexpr float kHit = 1.5f;

  void OnTouchEnter(std::int32_t) override {}
  void OnTouchLeave(std::int32_t touchId) override;
  void OnGesture(GUI::sGestureData& gesture) override;
  void InvalidateTouch() override;

  virtual float GetAreaWidth() const = 0;
  virtual float GetAreaHeight() const = 0;
  virtual bool CheckTouch(const GUI::sGestureData& gesture, Jy::Point2_float& point) const = 0;
  virtual bool CheckTouch(const GUI::sGestureData& gesture, Jy::Point3_float& point) const = 0;
  using GUI::cGUITouchInputHandler::CheckTouch;

  // The parameter t in 0..1 where origin + t x direction meets the plane;
  // kNoHit when it does not or runs along it.
  static float IntersectSegmentPlane(const Jy::Point3_float& origin, const Jy::Vector3_float& direction,
                                     const Jy::Point3_float& planePoint, const Jy::Vector3_float& normal,
                                     float epsilon);

  bool IsProcessing() const { return mTrackedId != -1; }
  bool IsDragging() const { return mDragging; }
  const Jy::Point2_float& GetStart() const { return mStart; }
  const Jy::Point2_float& GetValue() const { return mValue; }
  const Jy::Vector2_float& GetChange() const { return mChange; }
  std::int32_t GetTrackedId() const { return mTrackedId; }

 protected:
  // The 2-D (or, with the 3-D flag, world) point of the gesture; false on
  // a miss.
  bool PointOf(const GUI::sGestureData& gesture, Jy::Point2_float& point) const;
  void StartTracking(const GUI::sGestureData& gesture);
  void UpdateDrag(GUI::sGestureData& gesture);

  std::int32_t mTrackedId = -1;
  Jy::Point2_float mStart{0.0f, 0.0f};
  Jy::Point2_float mValue{0.0f, 0.0f};
  Jy::Vector2_float mChange{0.0f, 0.0f};
  eFilters mFilter = kFilterAny;
  eTypes mType = kTypeRelative;
  bool mDragging = false;
  bool mClaimsFinger = false;
  bool mInverted = false;
  bool m3DPoints = false;
};

// An area node of a movie, hit in 3-D by the event's ray.
class cGUITouchArea : public cGUITouchAreaBase {
 public:
  void Init(const Jy::SharedPointer<cGUIJYMovie>& movie, cGUIJYMovieNode* node, eFilters filter, eTypes type);
  void SetClaimsFinger(bool claims) { mClaimsFinger = claims; }
  void SetInverted(bool inverted) { mInverted = inverted; }
  void Set3DPoints(bool on) { m3DPoints = on; }

  // A claimed finger's touches hit the area's whole plane; others the area.
  bool CheckTouch(const GUI::sTouchEventData& event) const override;
  bool CheckTouch(const GUI::sGestureData& gesture, Jy::Point2_float& point) const override;
  bool CheckTouch(const GUI::sGestureData& gesture, Jy::Point3_float& point) const override;
  float GetAreaWidth() const override;
  float GetAreaHeight() const override;
  const cGUIJYMovieNodeOwner& GetArea() const { return mArea; }

 private:
  // The ray's parameter on the area's plane; kNoHit without an area.
  float PlaneHit(const float (&origin)[3], const float (&direction)[3]) const;

  cGUIJYMovieNodeOwner mArea;
};

// A rectangle of display pixels, hit by the event's position.
class cGUISimpleTouchArea : public cGUITouchAreaBase {
 public:
  void Init(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, eFilters filter,
            eTypes type);

  bool CheckTouch(const GUI::sTouchEventData& event) const override;
  // The point from the rectangle's centre, in pixels.
  bool CheckTouch(const GUI::sGestureData& gesture, Jy::Point2_float& point) const override;
  // No world points here: refused, logged once.
  bool CheckTouch(const GUI::sGestureData& gesture, Jy::Point3_float& point) const override;
  float GetAreaWidth() const override { return static_cast<float>(mWidth); }
  float GetAreaHeight() const override { return static_cast<float>(mHeight); }

 private:
  bool Inside(std::int32_t x, std::int32_t y) const;

  std::int32_t mX = 0;
  std::int32_t mY = 0;
  std::int32_t mWidth = 0;
  std::int32_t mHeight = 0;
};
