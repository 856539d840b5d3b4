#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "jy/containers/DynamicArray.h"

// A small two-pass layout: every object first measures itself against a size
// specification, then its container places it from a reference position. A
// linear container puts its children in a row or a column; its children come
// from a config file, inline or by reference:
//
//   Buttons = {
//     Class = cGUILayoutLinear
//     Orientation = 0      # 0 a row, 1 a column
//     Padding = 6          # pixels between neighbours
//     HAlign = 2           # along a row: 0 start, 1 centre, 2 spread, 3 end
//     VAlign = 1           # across it: 0 start, 1 centre, 3 end
//     Objects = [ { Class = cMyButton  Params = { Class = cGUILayoutParam  Weight = 2 } } "::Back" ]
//   }
//
// Measuring and placing refuse a layout they cannot do (a setting out of
// range, a child left null by a reference that never resolved, more children
// than weighted measuring takes): they log the reason to "gui.layout" and
// answer false, leaving the layout as it was. Main thread only.
namespace GUI {

struct sGUILayoutSize {
  std::int32_t width = 0;
  std::int32_t height = 0;

  // Axis 0 is x, 1 is y.
  std::int32_t& operator[](std::int32_t axis) { return axis == 0 ? width : height; }
  std::int32_t operator[](std::int32_t axis) const { return axis == 0 ? width : height; }
};

// One specification per axis (x first): unspecified, exactly the size, or at
// most the size.
struct sGUILayoutMeasureParam {
  static constexpr std::int32_t kUnspecified = 0;
  static constexpr std::int32_t kExactly = 1;
  static constexpr std::int32_t kAtMost = 2;

  struct sAxis {
    std::int32_t mode = kUnspecified;
    std::int32_t size = 0;
  };
  sAxis x;
  sAxis y;

  sAxis& operator[](std::int32_t axis) { return axis == 0 ? x : y; }
  const sAxis& operator[](std::int32_t axis) const { return axis == 0 ? x : y; }
};

// Where a container places a child; the reference object goes down unchanged.
struct sGUILayoutRefPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  void* reference = nullptr;

  std::int32_t& operator[](std::int32_t axis) { return axis == 0 ? x : y; }
};

class cGUILayoutParam;

// Anything a layout measures and places.
class cGUILayoutObjectInterface {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cGUILayoutObjectInterface)

 public:
  cGUILayoutObjectInterface() = default;
  virtual ~cGUILayoutObjectInterface() = default;
  cGUILayoutObjectInterface(const cGUILayoutObjectInterface&) = delete;
  cGUILayoutObjectInterface& operator=(const cGUILayoutObjectInterface&) = delete;

  // Sets the measured size from what the parent allows; false when refused.
  virtual bool OnMeasure(const sGUILayoutMeasureParam& spec) = 0;
  // Takes the position and the size granted; false when refused.
  virtual bool OnLayout(const sGUILayoutRefPosition& position, const sGUILayoutSize& size) = 0;
  // The object's weight record; null when it has none.
  virtual const cGUILayoutParam* GetParams() const = 0;

  const sGUILayoutSize& GetMeasuredSize() const { return mMeasuredSize; }

 protected:
  sGUILayoutSize mMeasuredSize;
};

// The per-child weight of weighted measuring.
class cGUILayoutParam {
  RTI_DECLARE_ROOT_CLASS(cGUILayoutParam)

 public:
  virtual ~cGUILayoutParam() = default;
  float mWeight = 1.0f;
};

// An object with children, held through their layout interface (not owned).
class cGUILayoutContainer : public cGUILayoutObjectInterface {
  RTI_DECLARE_ABSTRACT_CLASS(cGUILayoutContainer)

 public:
  std::int32_t GetChildCount() const { return mObjects.count; }
  cGUILayoutObjectInterface* GetChild(std::int32_t index) const {
    return index >= 0 && index < mObjects.count ? mObjects[index] : nullptr;
  }
  void AddChild(cGUILayoutObjectInterface* child) { mObjects.add(child); }
  void RemoveAllChildren() { mObjects.removeAll(); }

 protected:
  Jy::DynamicArray<cGUILayoutObjectInterface*> mObjects;
};

// The row or the column.
class cGUILayoutLinear : public cGUILayoutContainer {
  RTI_DECLARE_CLASS(cGUILayoutLinear)

 public:
  // Weighted measuring shares out the space among at most this many.
  static constexpr std::int32_t kMaxWeightedChildren = 128;

  static constexpr std::int8_t kAlignStart = 0;
  static constexpr std::int8_t kAlignCentre = 1;
  static constexpr std::int8_t kAlignSpread = 2;
  static constexpr std::int8_t kAlignEnd = 3;

  cGUILayoutLinear() = default;
  ~cGUILayoutLinear() override;
  // The menus' row of buttons: one row of weight 1, centred vertically,
  // filling its parent, with that alignment across and padding.
  static cGUILayoutLinear* MakeRow(std::int8_t hAlign, std::int8_t padding);

  bool OnMeasure(const sGUILayoutMeasureParam& spec) override;
  bool OnLayout(const sGUILayoutRefPosition& position, const sGUILayoutSize& size) override;
  const cGUILayoutParam* GetParams() const override { return mParams; }

  // Takes the record over (the previous one is deleted).
  void SetParams(cGUILayoutParam* params);
  cGUILayoutParam* GetOwnParams() const { return mParams; }

  signed char mOrientation = 1;
  signed char mPadding = 0;
  signed char mVAlign = kAlignCentre;
  signed char mHAlign = kAlignCentre;
  bool mFillParent = true;

 private:
  // Why the settings or the children cannot be laid out; null when they can.
  const char* Refusal() const;
  bool Refuse(const char* why) const;
  bool MeasureWeighted(const sGUILayoutMeasureParam& spec, std::int32_t main);
  std::int32_t MainAxis() const { return mOrientation; }
  std::int32_t CrossAxis() const { return 1 - mOrientation; }
  signed char MainAlign() const { return mOrientation == 0 ? mHAlign : mVAlign; }
  signed char CrossAlign() const { return mOrientation == 0 ? mVAlign : mHAlign; }
  std::int32_t Gaps() const;

  cGUILayoutParam* mParams = nullptr;
  Jy::DynamicArray<cGUILayoutParam*> mReplacedParams;
};

}  // namespace GUI
