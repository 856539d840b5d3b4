#pragma once

#include <cstdint>

#include "gui/GUILayer.h"
#include "gui/input/GUITouchEvent.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/Tuple.h"

namespace GUI {

class cGUITouchInputHandler;

// The touch recogniser of the input pump: once per frame it reads the
// engine's list of current touches and turns each finger into raw touch
// events (began, moved, ended) and gestures (down, drag along an axis,
// flick, hold, end). Both go to the finger's owner when a handler has
// claimed it, else to the layers that handle input from the top down:
// touches until one takes it, gestures to all. The first finger down is
// primary; one that goes down while a primary finger is held is not. Main
// thread only.
class cPSP2TouchHandler {
 public:
  // Gesture modes.
  static constexpr std::int32_t kModeUndecided = -1;
  static constexpr std::int32_t kModeDrag = 2;
  static constexpr std::int32_t kModeFlick = 5;
  // A flick older than this continues as a drag.
  static constexpr std::int64_t kFlickMilliseconds = 1000;
  // The desktop pointer's finger id while no button is down.
  static constexpr std::int32_t kPointerId = -2;

  struct sFinger {
    std::int32_t id = 0;
    // Where it went down, in fractions of the display.
    Jy::Point2_float position{0.0f, 0.0f};
    bool seen = false;
    bool primary = false;
    cGUITouchInputHandler* owner = nullptr;
  };
  struct sGesture {
    std::int32_t id = 0;
    std::int32_t mode = kModeUndecided;
    std::int16_t type = -1;
    Jy::Point2_float last{0.0f, 0.0f};
    Jy::Vector2_float delta{0.0f, 0.0f};
    Jy::Point2_float start{0.0f, 0.0f};
    std::int64_t startMs = 0;
    cGUITouchInputHandler* owner = nullptr;
  };

  cPSP2TouchHandler() = default;
  cPSP2TouchHandler(const cPSP2TouchHandler&) = delete;
  cPSP2TouchHandler& operator=(const cPSP2TouchHandler&) = delete;

  // One frame over the engine's touches for a display of that size.
  void Update(std::int32_t width, std::int32_t height, const tGUILayerList& layers);
  // The desktop pointer without a button: a probe at that place (fractions
  // of the display), and each wheel notch as a step gesture (dy +1 a notch
  // up, -1 down).
  void Probe(float x, float y, std::int32_t wheelSteps, std::int32_t width, std::int32_t height,
             const tGUILayerList& layers);
  // False when the finger has no records or already has an owner.
  bool SetOwner(std::int32_t touchId, cGUITouchInputHandler* owner);
  void RemoveOwner(const cGUITouchInputHandler* owner);
  // Every finger forgotten without events (the GUI starts again).
  void Reset();

  std::int32_t GetFingerCount() const { return mFingers.count; }
  const sFinger& GetFinger(std::int32_t index) const { return mFingers[index]; }
  const sGesture& GetGesture(std::int32_t index) const { return mGestures[index]; }

 private:
  struct sFrame {
    std::int32_t width;
    std::int32_t height;
    const tGUILayerList* layers;
  };

  std::int32_t FindFinger(std::int32_t id) const;
  void SendTouch(const sFinger& finger, std::int32_t kind, Jy::Point2_float at, const sFrame& frame);
  // Whether a receiver took it.
  bool SendGesture(std::int32_t index, std::int32_t type, std::int32_t flags, const sFrame& frame);
  void StartGesture(const sFinger& finger, const sFrame& frame);
  void UpdateGesture(std::int32_t index, Jy::Point2_float p, const sFrame& frame);
  void DragStep(std::int32_t index, Jy::Point2_float p, const sFrame& frame);
  void FlickStep(std::int32_t index, Jy::Point2_float p, const sFrame& frame);
  void EndGesture(std::int32_t index, const sFrame& frame);

  Jy::DynamicArray<sFinger> mFingers;
  Jy::DynamicArray<sGesture> mGestures;
};

}  // namespace GUI
