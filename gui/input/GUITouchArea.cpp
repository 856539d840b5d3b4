/*
 * Turns a finger's drag over an area into a 2-D value and its change since the last step.
 * OnGesture drives it: a down gesture of the finger the base class already owns starts tracking,
 * moves that match the filter update the value, a drag or flick end drops it, and a hold damps the
 * change. PointOf asks the derived class for the gesture's point, either 2-D or a world point. The
 * movie area casts the event's ray at an area node's plane, and the pixel area tests a display
 * rectangle. Tracking state is shared through mTrackedId, and a finger is claimed from the GUI
 * input once dragging starts.
 */
#include "gui/input/GUITouchArea.h"

#include <cmath>

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/scene/GuideShapes.h"

namespace {

// Keeps absolute values inside 0..1 when the finger leaves the area's span.
float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// These helpers copy the event's float triples into the math types.
Jy::Point3_float point3(const float (&v)[3]) { return {v[0], v[1], v[2]}; }
Jy::Vector3_float vector3(const float (&v)[3]) { return {v[0], v[1], v[2]}; }

}  // namespace

// ---------------------------------------------------------------- base

float cGUITouchAreaBase::IntersectSegmentPlane(const Jy::Point3_float& origin,
                                               const Jy::Vector3_float& direction,
                                               const Jy::Point3_float& planePoint,
                                               const Jy::Vector3_float& normal, float epsilon) {
  // This is the dot product of direction and normal, which is zero when the segment runs parallel
  // to the plane.
  const float denominator = direction.x * normal.x + direction.y * normal.y + direction.z * normal.z;
  // The negated comparison also rejects a NaN denominator.
  if (!(std::fabs(denominator) >= epsilon)) return kNoHit;
  // t solves dot(normal, origin + t direction - planePoint) = 0. For example, origin z 5,
  // direction (0,0,-10) and plane z 0 with normal (0,0,1) give -(5)/-10 = 0.5.
  const float t = -(normal.x * (origin.x - planePoint.x) + normal.y * (origin.y - planePoint.y) +
                    normal.z * (origin.z - planePoint.z)) /
                  denominator;
  // Only the segment counts, so hits before the origin or beyond its end return kNoHit (2, above
  // kHit).
  return t >= 0.0f && t <= 1.0f ? t : kNoHit;
}

void cGUITouchAreaBase::OnTouchLeave(std::int32_t touchId) {
  // Only the tracked finger resets the area; other fingers are ignored here.
  if (touchId == mTrackedId) InvalidateTouch();
}

void cGUITouchAreaBase::InvalidateTouch() {
  // Ownership is released only when the area may have claimed the finger.
  if (mClaimsFinger) GUI::gGUI.GetInput().RemoveTouchInputOwner(this);
  mTrackedId = -1;
  mDragging = false;
  // Readers see a zero value once tracking ends.
  mValue = {0.0f, 0.0f};
  cGUITouchInputHandler::InvalidateTouch();
}

bool cGUITouchAreaBase::PointOf(const GUI::sGestureData& gesture, Jy::Point2_float& point) const {
  // With 3-D points the world x and y are used and z is dropped.
  if (m3DPoints) {
    Jy::Point3_float world{0.0f, 0.0f, 0.0f};
    if (!CheckTouch(gesture, world)) return false;
    point = {world.x, world.y};
    return true;
  }
  return CheckTouch(gesture, point);
}

void cGUITouchAreaBase::StartTracking(const GUI::sGestureData& gesture) {
  Jy::Point2_float p{0.0f, 0.0f};
  // On a miss nothing starts and mTrackedId stays -1.
  if (!PointOf(gesture, p)) return;
  mTrackedId = gesture.touchId;
  mStart = p;
  const float w = GetAreaWidth();
  const float h = GetAreaHeight();
  if (mType == kTypeAbsolute && w != 0.0f && h != 0.0f) {
    // p is measured from the area's centre, so adding half the size maps -w/2..w/2 to 0..1. For
    // example, w 200 and p.x 50 give (100 + 50) / 200 = 0.75. Unlike UpdateDrag, it is not clamped
    // here.
    mValue = {(w / 2.0f + p.x) / w, (h / 2.0f + p.y) / h};
  } else if (mType == kTypePoint) {
    mValue = p;
  } else {
    // Relative and offset types start at zero, as does an absolute area without size.
    mValue = {0.0f, 0.0f};
  }
  // mDragging stays false until the first move, which is what claims the finger.
  mChange = {0.0f, 0.0f};
  mDragging = false;
}

void cGUITouchAreaBase::UpdateDrag(GUI::sGestureData& gesture) {
  Jy::Point2_float p{0.0f, 0.0f};
  // A miss leaves the value as it was and the gesture untaken.
  if (!PointOf(gesture, p)) return;
  // Claiming on the first drag step routes the finger's later events here through ReceiveOwned.
  if (!mDragging && mClaimsFinger) GUI::gGUI.GetInput().SetTouchInputOwner(gesture.touchId, this);
  mDragging = true;
  const float w = GetAreaWidth();
  const float h = GetAreaHeight();
  // Starts from the old value, so a zero-size area keeps it for the relative and absolute types.
  Jy::Point2_float value = mValue;
  switch (mType) {
    case kTypeRelative:
      // An area without size measures nothing.
      if (w != 0.0f && h != 0.0f) value = {(p.x - mStart.x) / w, (p.y - mStart.y) / h};
      break;
    case kTypeAbsolute:
      if (w != 0.0f && h != 0.0f) value = {clamp01((w / 2.0f + p.x) / w), clamp01((h / 2.0f + p.y) / h)};
      break;
    case kTypeOffset:
      // Offset is in the point's own units, not divided by the size.
      value = {p.x - mStart.x, p.y - mStart.y};
      break;
    case kTypePoint:
      value = p;
      break;
  }
  // The change is measured against the previous step's value.
  mChange = {value.x - mValue.x, value.y - mValue.y};
  mValue = value;
  // Taking the gesture makes the dispatcher skip it for later handlers that do not handle
  // multi-touch.
  gesture.SetTaken();
}

void cGUITouchAreaBase::OnGesture(GUI::sGestureData& gesture) {
  switch (gesture.type) {
    case GUI::sGestureData::kDown:
      // Tracking starts only when no finger is tracked and the base class owns this finger. The -1
      // check excludes the "any finger" meaning of IsTouchOver(-1).
      if (mTrackedId == -1 && IsTouchOver(gesture.touchId) && gesture.touchId != -1) StartTracking(gesture);
      break;
    case GUI::sGestureData::kMove:
    case GUI::sGestureData::kHorizontal:
    case GUI::sGestureData::kVertical: {
      // The filter must match exactly, so a kFilterAny area follows only kMove gestures, not
      // horizontal or vertical ones.
      const std::int32_t wanted = gesture.type == GUI::sGestureData::kMove         ? kFilterAny
                                  : gesture.type == GUI::sGestureData::kHorizontal ? kFilterHorizontal
                                                                                   : kFilterVertical;
      if (mFilter == wanted && !gesture.IsTaken() && IsTouchOver(gesture.touchId) && gesture.touchId != -1 &&
          gesture.touchId == mTrackedId)
        UpdateDrag(gesture);
      break;
    }
    case GUI::sGestureData::kFlickEnd:
    case GUI::sGestureData::kDragEnd:
      if (mTrackedId != -1 && gesture.touchId == mTrackedId) {
        // A lift without a drag is left untaken so a tap can still reach other handlers.
        if (mDragging) gesture.SetTaken();
        // The id is saved because InvalidateTouch clears mTrackedId.
        const std::int32_t finger = mTrackedId;
        InvalidateTouch();
        OnTouchLeave(finger);
      }
      break;
    case GUI::sGestureData::kHold:
      if (mDragging) {
        // While held, the change decays to 30% each hold and snaps to zero below 1e-5, for example
        // 0.1, then 0.03, then 0.009.
        mChange.x = std::fabs(mChange.x) <= 1e-5f ? 0.0f : 0.3f * mChange.x;
        mChange.y = std::fabs(mChange.y) <= 1e-5f ? 0.0f : 0.3f * mChange.y;
      }
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- movie area

void cGUITouchArea::Init(const Jy::SharedPointer<cGUIJYMovie>& movie, cGUIJYMovieNode* node, eFilters filter,
                         eTypes type) {
  mArea.Set(movie, node);
  // The claim, invert and 3-D flags are not reset here.
  mFilter = filter;
  mType = type;
}

float cGUITouchArea::PlaneHit(const float (&origin)[3], const float (&direction)[3]) const {
  // Without an area node or rectangle there is no plane and so no hit.
  const cGUIJYRectangleAreaNode* area = mArea.AsArea();
  const Jy::Fp::Transformable_MaxRectangle* rectangle = area != nullptr ? area->GetRectangle() : nullptr;
  if (rectangle == nullptr) return kNoHit;
  // Columns 0..2 and 4..6 hold the rectangle's x and y axes, and 12..14 its position.
  const Jy::Matrix_float& m = rectangle->worldMatrix();
  const Jy::Vector3_float x{m.m[0], m.m[1], m.m[2]};
  const Jy::Vector3_float y{m.m[4], m.m[5], m.m[6]};
  // The cross product of the two axes is the plane's normal.
  const Jy::Vector3_float normal{x.y * y.z - x.z * y.y, x.z * y.x - x.x * y.z, x.x * y.y - x.y * y.x};
  return IntersectSegmentPlane(point3(origin), vector3(direction), {m.m[12], m.m[13], m.m[14]}, normal,
                               1e-5f);
}

bool cGUITouchArea::CheckTouch(const GUI::sTouchEventData& event) const {
  if ((event.flags & GUI::sTouchEventData::kFlagRay) == 0) return false;
  // Once the area owns a finger, that finger's non-probe touches are tested against the whole
  // plane. This keeps a drag going outside the rectangle's bounds.
  if (IsTouchOver(event.touchId) && event.touchId != -1 && mClaimsFinger &&
      event.kind != GUI::sTouchEventData::kProbe)
    return PlaneHit(event.rayOrigin, event.rayDirection) < kHit;
  // Other touches must hit the area node itself.
  return mArea.IntersectSegmentMin(point3(event.rayOrigin), vector3(event.rayDirection)) < kHit;
}

bool cGUITouchArea::CheckTouch(const GUI::sGestureData& gesture, Jy::Point2_float& point) const {
  if ((gesture.flags & GUI::sGestureData::kFlagRay) == 0) return false;
  // The plane hit is used, not the area bounds, so points beyond the rectangle still come back
  // during a drag.
  const float t = PlaneHit(gesture.rayOrigin, gesture.rayDirection);
  const cGUIJYRectangleAreaNode* area = mArea.AsArea();
  if (!(t < kHit) || area == nullptr) return false;
  const Jy::Point3_float local =
      area->GetDistance(point3(gesture.rayOrigin), vector3(gesture.rayDirection), t);
  // Inverted areas negate both axes.
  point = mInverted ? Jy::Point2_float{-local.x, -local.y} : Jy::Point2_float{local.x, local.y};
  return true;
}

bool cGUITouchArea::CheckTouch(const GUI::sGestureData& gesture, Jy::Point3_float& point) const {
  if ((gesture.flags & GUI::sGestureData::kFlagRay) == 0) return false;
  const float t = PlaneHit(gesture.rayOrigin, gesture.rayDirection);
  if (!(t < kHit)) return false;
  // The world point is origin + t × direction.
  point = {gesture.rayOrigin[0] + gesture.rayDirection[0] * t,
           gesture.rayOrigin[1] + gesture.rayDirection[1] * t,
           gesture.rayOrigin[2] + gesture.rayDirection[2] * t};
  return true;
}

float cGUITouchArea::GetAreaWidth() const {
  const cGUIJYRectangleAreaNode* area = mArea.AsArea();
  // Zero without an area, which makes the relative and absolute types keep their value.
  return area != nullptr ? area->GetWidth() : 0.0f;
}

float cGUITouchArea::GetAreaHeight() const {
  const cGUIJYRectangleAreaNode* area = mArea.AsArea();
  return area != nullptr ? area->GetHeight() : 0.0f;
}

// ---------------------------------------------------------------- pixel area

void cGUISimpleTouchArea::Init(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                               eFilters filter, eTypes type) {
  mX = x;
  mY = y;
  mWidth = width;
  mHeight = height;
  mFilter = filter;
  mType = type;
}

bool cGUISimpleTouchArea::Inside(std::int32_t x, std::int32_t y) const {
  // 64-bit differences keep x - mX from overflowing int32.
  const std::int64_t dx = static_cast<std::int64_t>(x) - mX;
  const std::int64_t dy = static_cast<std::int64_t>(y) - mY;
  // The bounds are inclusive: a width of 10 accepts dx 0..10, and a negative size accepts nothing.
  return dx >= 0 && dx <= mWidth && dy >= 0 && dy <= mHeight;
}

bool cGUISimpleTouchArea::CheckTouch(const GUI::sTouchEventData& event) const {
  return Inside(event.x, event.y);
}

bool cGUISimpleTouchArea::CheckTouch(const GUI::sGestureData& gesture, Jy::Point2_float& point) const {
  if (!Inside(gesture.x, gesture.y)) return false;
  // Example: mX 100, width 50 and x 150 give 50 - 25 = 25.
  point = {
      static_cast<float>(static_cast<std::int64_t>(gesture.x) - mX) - static_cast<float>(mWidth) / 2.0f,
      static_cast<float>(static_cast<std::int64_t>(gesture.y) - mY) - static_cast<float>(mHeight) / 2.0f};
  return true;
}

bool cGUISimpleTouchArea::CheckTouch(const GUI::sGestureData&, Jy::Point3_float&) const {
  // The flag is static, so the error is logged once for all pixel areas together.
  static bool logged = false;
  if (!logged) {
    JY_LOG(log_gui, Jy::logError, "a pixel touch area was asked for a world point: it has none");
    logged = true;
  }
  return false;
}
