/*
 * Reads the touches of the first gamepad each update and turns them into raw touch events and
 * one-finger gestures. mFingers and mGestures hold parallel records at the same index, one pair
 * per finger. Events go to the finger's owner if one claimed it, else to the layers from top to
 * bottom. Each gesture starts undecided and becomes a flick or a drag by its distance from the
 * start. A flick turns into a drag when it slows or runs too long, and the lift sends a tap, a
 * drag end or the flick's type.
 */
#include "gui/input/PSP2TouchHandler.h"

#include <cmath>

#include "gui/input/GUITouchInputHandler.h"
#include "jy/core/Time.h"
#include "jy/input/Gamepad.h"

namespace GUI {

// These defaults equal SetGestureThresholds with s = 1, for a display 768 or more high.
float gScrollStartTreshold = 0.001f;
float gScrollTreshold = 0.001f;
float gFlickStartTreshold = 0.007f;
float gFlickTreshold = 0.001f;

void SetGestureThresholds(std::int32_t displayHeight) {
  // Example: height 384 gives k 2 and s 11, so the drag thresholds become 0.011 and the flick
  // start 0.077.
  float k = displayHeight > 0 ? 768.0f / static_cast<float>(displayHeight) : 1.0f;
  if (k < 1.0f) k = 1.0f;
  const float s = (k - 1.0f) * 10.0f + 1.0f;
  gScrollStartTreshold = 0.001f * s;
  gScrollTreshold = 0.001f * s;
  gFlickTreshold = 0.001f * s;
  gFlickStartTreshold = 0.007f * s;
}

namespace {

// Uptime in milliseconds.
std::int64_t nowMs() { return Jy::BigTime::uptime().value * 1000 / Jy::BigTime::kUnitsPerSecond; }

float length(Jy::Vector2_float v) { return std::sqrt(v.x * v.x + v.y * v.y); }

Jy::Vector2_float minus(Jy::Point2_float a, Jy::Point2_float b) { return {a.x - b.x, a.y - b.y}; }

// Display pixels of a position in fractions, rounded towards zero.
std::int32_t pixels(float fraction, std::int32_t size) {
  const float v = fraction * static_cast<float>(size);
  // Far outside any display the value means nothing; the cast would not fit.
  if (!(v > -1.0e9f && v < 1.0e9f)) return 0;
  // The cast truncates toward zero.
  return static_cast<std::int32_t>(v);
}

// Whether a dominates b by more than the ratio (b 0 counts).
bool dominates(float a, float b, float ratio) { return b == 0.0f || std::fabs(a) / std::fabs(b) > ratio; }

}  // namespace

std::int32_t cPSP2TouchHandler::FindFinger(std::int32_t id) const {
  for (std::int32_t i = 0; i < mFingers.count; ++i) {
    if (mFingers[i].id == id) return i;
  }
  return -1;
}

void cPSP2TouchHandler::Update(std::int32_t width, std::int32_t height, const tGUILayerList& layers) {
  const sFrame frame{width, height, &layers};
  // This is computed before new fingers are added, so every finger that begins in an update with
  // none primary down is marked primary.
  bool anyPrimary = false;
  for (const sFinger& finger : mFingers) anyPrimary = anyPrimary || finger.primary;
  // Only records from before this update are checked for removal; new ones are appended after
  // them.
  std::int32_t existing = mFingers.count;

  const Jy::Gamepad& pad = Jy::gamepads[0];
  // Clamping keeps the loop within the gamepad's touch array.
  const std::int32_t count = pad.touchCount < 0                         ? 0
                             : pad.touchCount > Jy::Gamepad::maxTouches ? Jy::Gamepad::maxTouches
                                                                        : pad.touchCount;
  for (std::int32_t t = 0; t < count; ++t) {
    const Jy::Gamepad::Touch& touch = pad.touches[t];
    const Jy::Point2_float p{touch.x, touch.y};
    const std::int32_t index = FindFinger(touch.id);
    if (index >= 0) {
      mFingers[index].seen = true;
      SendTouch(mFingers[index], sTouchEventData::kMoved, p, frame);
      // The records stay parallel: a dispatch never adds or removes one.
      UpdateGesture(index, p, frame);
      continue;
    }
    // A new finger's gesture record is added by StartGesture right after, keeping both arrays at
    // the same index.
    sFinger& finger = mFingers.add();
    finger.id = touch.id;
    finger.position = p;
    // A new finger lies past existing, so it is not removed in this update.
    finger.seen = false;
    finger.primary = !anyPrimary;
    finger.owner = nullptr;
    const sFinger copy = finger;
    SendTouch(copy, sTouchEventData::kBegan, copy.position, frame);
    StartGesture(copy, frame);
  }

  // i advances only when a record stays, because removal shifts the later records down.
  for (std::int32_t i = 0; i < existing;) {
    if (mFingers[i].seen) {
      mFingers[i].seen = false;
      ++i;
      continue;
    }
    // The lift gesture is sent while its record is still in place.
    EndGesture(i, frame);
    // The copy keeps the owner, so an owned finger's end event still reaches its owner after
    // removal.
    const sFinger gone = mFingers[i];
    mFingers.removeAt(i);
    mGestures.removeAt(i);
    --existing;
    SendTouch(gone, sTouchEventData::kEnded, gone.position, frame);
  }
}

void cPSP2TouchHandler::Probe(float x, float y, std::int32_t wheelSteps, std::int32_t width,
                              std::int32_t height, const tGUILayerList& layers) {
  const sFrame frame{width, height, &layers};
  // The pointer is not recorded and has no owner, so probes always go through the layers.
  sFinger pointer;
  pointer.id = kPointerId;
  pointer.primary = true;
  SendTouch(pointer, sTouchEventData::kProbe, {x, y}, frame);
  // One kStep gesture is sent per wheel step, with dy carrying the direction as +1 or -1.
  for (std::int32_t step = 0; step != wheelSteps; step += wheelSteps > 0 ? 1 : -1) {
    sGestureData gesture;
    gesture.touchId = kPointerId;
    gesture.type = sGestureData::kStep;
    gesture.x = pixels(x, width);
    gesture.y = pixels(y, height);
    gesture.dy = wheelSteps > 0 ? 1.0f : -1.0f;
    // Every input layer gets the step, top first, whether or not it is taken.
    for (std::int32_t i = layers.count - 1; i >= 0; --i) {
      cGUILayer* layer = layers[i].get();
      if (layer != nullptr && layer->HandleInput()) layer->OnGestureEvent(gesture);
    }
  }
}

void cPSP2TouchHandler::SendTouch(const sFinger& finger, std::int32_t kind, Jy::Point2_float at,
                                  const sFrame& frame) {
  sTouchEventData event;
  event.flags = finger.primary ? 0 : sTouchEventData::kFlagNotPrimary;
  event.touchId = finger.id;
  event.kind = kind;
  event.x = pixels(at.x, frame.width);
  event.y = pixels(at.y, frame.height);
  // An owned finger's events skip the layers.
  if (finger.owner != nullptr) {
    finger.owner->ReceiveOwned(event);
    return;
  }
  const tGUILayerList& layers = *frame.layers;
  // Layers are tried from the top until one takes the event.
  for (std::int32_t i = layers.count - 1; i >= 0; --i) {
    cGUILayer* layer = layers[i].get();
    if (layer != nullptr && layer->HandleInput() && layer->OnTouchEvent(event)) return;
  }
}

bool cPSP2TouchHandler::SendGesture(std::int32_t index, std::int32_t type, std::int32_t flags,
                                    const sFrame& frame) {
  const sGesture& record = mGestures[index];
  sGestureData gesture;
  gesture.touchId = record.id;
  gesture.type = type;
  gesture.flags = flags;
  gesture.x = pixels(record.last.x, frame.width);
  gesture.y = pixels(record.last.y, frame.height);
  gesture.dx = record.delta.x;
  gesture.dy = record.delta.y;
  if (record.owner != nullptr) {
    record.owner->ReceiveOwned(gesture);
  } else {
    const tGUILayerList& layers = *frame.layers;
    for (std::int32_t i = layers.count - 1; i >= 0; --i) {
      cGUILayer* layer = layers[i].get();
      if (layer != nullptr && layer->HandleInput()) layer->OnGestureEvent(gesture);
    }
  }
  // The caller uses this to stop sending the kMove fallback.
  return gesture.IsTaken();
}

void cPSP2TouchHandler::StartGesture(const sFinger& finger, const sFrame& frame) {
  sGesture& gesture = mGestures.add();
  gesture = sGesture{};
  gesture.id = finger.id;
  gesture.last = finger.position;
  gesture.start = finger.position;
  gesture.startMs = nowMs();
  // The new record is last, at count - 1.
  SendGesture(mGestures.count - 1, sGestureData::kDown, 0, frame);
}

void cPSP2TouchHandler::UpdateGesture(std::int32_t index, Jy::Point2_float p, const sFrame& frame) {
  sGesture& g = mGestures[index];
  if (g.mode == kModeUndecided) {
    // The flick threshold is checked first, because by default it is larger than the drag start.
    const float d = length(minus(p, g.start));
    if (d > gFlickStartTreshold) {
      g.mode = kModeFlick;
      g.type = sGestureData::kFlickEnd;
      FlickStep(index, p, frame);
    } else if (d > gScrollStartTreshold) {
      g.mode = kModeDrag;
      g.type = sGestureData::kMove;
      // Setting last to p makes the first DragStep see no movement and send kHold. A flick keeps
      // last at the start, so its first step measures from there.
      g.last = p;
      DragStep(index, p, frame);
    }
  } else if (g.mode == kModeDrag) {
    DragStep(index, p, frame);
  } else if (g.mode == kModeFlick) {
    FlickStep(index, p, frame);
  }
}

void cPSP2TouchHandler::DragStep(std::int32_t index, Jy::Point2_float p, const sFrame& frame) {
  // The delta is previous minus current, so moving left gives a positive x.
  Jy::Vector2_float delta = minus(mGestures[index].last, p);
  // The 1.01 ratio picks an axis on the first real step; if neither axis dominates, the type stays
  // kMove.
  if (length(delta) < gScrollTreshold) {
    // The last position stays: small movements add up.
    SendGesture(index, sGestureData::kHold, 0, frame);
    return;
  }
  mGestures[index].last = p;
  mGestures[index].delta = delta;
  const std::int16_t type = mGestures[index].type;
  if (type == sGestureData::kMove) {
    if (dominates(delta.x, delta.y, 1.01f)) {
      mGestures[index].type = sGestureData::kHorizontal;
      // An untaken axis gesture falls through to a kMove as well.
      if (SendGesture(index, sGestureData::kHorizontal, 0, frame)) return;
    } else if (dominates(delta.y, delta.x, 1.01f)) {
      mGestures[index].type = sGestureData::kVertical;
      if (SendGesture(index, sGestureData::kVertical, 0, frame)) return;
    }
  } else if (type == sGestureData::kHorizontal) {
    // A locked axis is sent only when that axis itself moved past the threshold.
    if (std::fabs(delta.x) > gScrollTreshold && SendGesture(index, sGestureData::kHorizontal, 0, frame))
      return;
  } else if (type == sGestureData::kVertical) {
    if (std::fabs(delta.y) > gScrollTreshold && SendGesture(index, sGestureData::kVertical, 0, frame)) return;
  }
  SendGesture(index, sGestureData::kMove, 0, frame);
}

void cPSP2TouchHandler::FlickStep(std::int32_t index, Jy::Point2_float p, const sFrame& frame) {
  const Jy::Vector2_float delta = minus(mGestures[index].last, p);
  const float l = length(delta);
  std::int16_t type = mGestures[index].type;
  // A hold is sent only once a flick has picked an axis.
  if (l < gScrollTreshold &&
      (type == sGestureData::kFlickEndHorizontal || type == sGestureData::kFlickEndVertical))
    SendGesture(index, sGestureData::kHold, 0, frame);
  if (l > 1e-10f) {
    // A slow step, or a flick older than kFlickMilliseconds, becomes a drag that keeps its axis.
    if (l < gFlickTreshold || nowMs() - mGestures[index].startMs > kFlickMilliseconds) {
      sGesture& g = mGestures[index];
      g.mode = kModeDrag;
      g.type = static_cast<std::int16_t>(type == sGestureData::kFlickEndHorizontal ? sGestureData::kHorizontal
                                         : type == sGestureData::kFlickEndVertical ? sGestureData::kVertical
                                                                                   : sGestureData::kMove);
      DragStep(index, p, frame);
      return;
    }
    mGestures[index].last = p;
    mGestures[index].delta = delta;
  }
  type = mGestures[index].type;
  // An undecided flick needs one axis to be twice the other before it picks that axis.
  if (type == sGestureData::kFlickEnd) {
    bool taken = false;
    if (dominates(delta.x, delta.y, 2.0f)) {
      mGestures[index].type = sGestureData::kFlickEndHorizontal;
      taken = SendGesture(index, sGestureData::kHorizontal, 0, frame);
    } else if (dominates(delta.y, delta.x, 2.0f)) {
      mGestures[index].type = sGestureData::kFlickEndVertical;
      taken = SendGesture(index, sGestureData::kVertical, 0, frame);
    } else {
      // If neither axis dominates, the flick sends a move and stays undecided.
      SendGesture(index, sGestureData::kMove, 0, frame);
      return;
    }
    if (taken) return;
  } else if (type == sGestureData::kFlickEndHorizontal) {
    if (std::fabs(delta.x) > gFlickTreshold && SendGesture(index, sGestureData::kHorizontal, 0, frame))
      return;
  } else if (type == sGestureData::kFlickEndVertical) {
    if (std::fabs(delta.y) > gFlickTreshold && SendGesture(index, sGestureData::kVertical, 0, frame)) return;
  }
  SendGesture(index, sGestureData::kMove, 0, frame);
}

void cPSP2TouchHandler::EndGesture(std::int32_t index, const sFrame& frame) {
  const sGesture& g = mGestures[index];
  // An undecided gesture ends as a tap, a drag as kDragEnd, and a flick as its own type 5, 6 or 7.
  const std::int32_t type = g.mode == kModeUndecided ? sGestureData::kTap
                            : g.mode == kModeDrag    ? sGestureData::kDragEnd
                                                     : static_cast<std::int32_t>(g.type);
  SendGesture(index, type, sGestureData::kFlagLifted, frame);
}

bool cPSP2TouchHandler::SetOwner(std::int32_t touchId, cGUITouchInputHandler* owner) {
  const std::int32_t index = FindFinger(touchId);
  // The finger must exist in both arrays.
  if (index < 0 || index >= mGestures.count) return false;
  // The first owner keeps the finger; later claims return false.
  if (mFingers[index].owner != nullptr || mGestures[index].owner != nullptr) return false;
  mFingers[index].owner = owner;
  mGestures[index].owner = owner;
  return true;
}

void cPSP2TouchHandler::RemoveOwner(const cGUITouchInputHandler* owner) {
  for (sFinger& finger : mFingers) {
    if (finger.owner == owner) finger.owner = nullptr;
  }
  for (sGesture& gesture : mGestures) {
    if (gesture.owner == owner) gesture.owner = nullptr;
  }
}

void cPSP2TouchHandler::Reset() {
  // The records are dropped without sending end events to handlers or owners.
  mFingers.destroy();
  mGestures.destroy();
}

}  // namespace GUI
