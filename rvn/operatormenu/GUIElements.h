#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "jy/containers/DynamicArray.h"
#include "vornix/VXTargetClass.h"

class DotMatrixDevice;
class DotmatrixAnimation;
class GUIElement;
class GUIParent;
class OperatorMenu;

// The value that wires and drives the operator menu's tree through script
// signals: the element it names and a word every sender leaves 0. A plain
// trigger reaching a "Focus" slot reads zeros: no element.
struct Focus {
  GUIParent* element = nullptr;
  std::int64_t word = 0;
};
template <>
struct VXPortType<Focus> {
  static constexpr const char* kName = "Focus";
};

// The menu's texts: the key looked up with the element's name as context,
// in English unless the table's display localisation is on and the host has
// localised texts; the key itself without a host.
std::u16string OperatorMenuText(VXTarget& element, const Jy::PureString& key);
std::u16string OperatorMenuTextU16(VXTarget& element, const Jy::PureUcs2& key);
// Announces a key to the host's string tables (context: the element's name).
void RegisterOperatorMenuText(VXTarget& element, const Jy::PureString& key);
void RegisterOperatorMenuTextU16(VXTarget& element, const Jy::PureUcs2& key);
// The units of a text, up to a 0 unit.
std::u16string OperatorMenuUnits(const VXUcs2& text);
// The number as decimal digits, zero-padded to the width.
std::u16string OperatorMenuNumber(std::int64_t value, std::int32_t width = 1);

// The drawing context of one render call: the menu that renders (its font,
// ticks and the table's display) and the blink flag, true in the visible
// half of the blink cycle. Everything is drawn straight into the device's
// present buffer.
class GUIDisplay {
 public:
  static constexpr std::int32_t kWidth = 128;
  static constexpr std::int32_t kHeight = 32;
  // One to-and-fro of a scrolling text, in ticks.
  static constexpr std::int32_t kScrollPeriod = 240;

  GUIDisplay(OperatorMenu& menu, bool blinkOn) : mMenu(menu), mBlinkOn(blinkOn) {}

  OperatorMenu& Menu() const { return mMenu; }
  bool BlinkOn() const { return mBlinkOn; }
  // The table's device; null without a display.
  DotMatrixDevice* Device() const;
  // The present buffer to palette index 0.
  void Clear() const;

  // One line of text at the codes: x a number or L, R, C (R and C raised to
  // minX when that is not 0; anything else 0; never below 0); y a number or
  // U/T, D/B, C (anything else: off the display). Codes and text are
  // upper-cased (ASCII and Latin-1). A text wider than the display scrolls
  // to and fro with the menu's ticks, blinking or not; otherwise a blinking
  // text shows only in the visible half. Answers the x 3 dots after the text.
  std::int32_t TextAt(std::string_view xCode, std::string_view yCode, std::u16string_view text, bool blink,
                      float minX = 0.0f) const;
  // The animation's current frame over the whole display; answers whether
  // its movie still plays (false without a movie).
  bool DisaplyAnim(DotmatrixAnimation* animation) const;

 private:
  OperatorMenu& mMenu;
  bool mBlinkOn;
};

// The base of the menu's tree ("GUIParent"): an element that can take the
// focus and hold children, in the order they attached themselves.
//
//     "setFocus" -> TakeFocus; signals "focused", "idle" (never raised),
//     "Childs" (Focus: the element as parent of the next level)
class GUIParent : public VXTargetClass<GUIParent, VXTarget> {
 public:
  static inline std::int32_t sFocused = -1;
  static inline std::int32_t sIdle = -1;
  static inline std::int32_t sChilds = -1;

  static void DescribeType(VXTypeBuilder<GUIParent>& type);

  void PreInitialize() override { SetTag(); }

  virtual void SetTag() { mTag.clear(); }
  virtual std::u16string GetTag() { return mTag; }
  // The table's operator menu shows this element.
  virtual void TakeFocus();
  // The keys; true when handled (the confirming sound), false otherwise.
  virtual bool Enter();
  virtual bool Left() { return false; }
  virtual bool Right() { return false; }
  virtual bool Back() { return false; }
  virtual void Render(GUIDisplay&) {}
  // Every frame once the menu has idled.
  virtual void Idle() {}
  virtual void AddChild(GUIElement* child) { mChildren.add(child); }
  // A child left; this element shows again.
  virtual void FocusBack(GUIParent* leaving);
  virtual std::int32_t GetAct() { return 0; }

  std::int32_t ChildCount() const { return mChildren.count; }
  GUIElement* Child(std::int32_t index) const { return mChildren[index]; }
  // The table's operator menu, or null.
  OperatorMenu* Menu() const;

  void OnsetFocus() { TakeFocus(); }

 protected:
  // "Childs" with this element.
  void RaiseChilds();

  std::u16string mTag;
  Jy::DynamicArray<GUIElement*> mChildren;
};

// An element under a parent ("GUIElement"): its name key "EntryName" and
// the "parent" slot through which a parent adopts it. A parent wired before
// the element initialises is kept, so the tree wires the same whatever the
// order in which the script creates its objects.
class GUIElement : public VXTargetClass<GUIElement, GUIParent> {
 public:
  VXStr EntryName;

  static void DescribeType(VXTypeBuilder<GUIElement>& type);

  // Announces EntryName.
  void Initialize() override;
  // The parent's tag and the position in it; empty without a parent.
  std::u16string GetTag() override;
  // Adopted by the focus's element (nothing for none).
  virtual void Onparent(const Focus& focus);

  GUIParent* GetParent() const { return mParent; }
  // The looked-up EntryName.
  std::u16string Name() { return OperatorMenuText(*this, EntryName.view()); }
  // The parent's selection, two digits.
  std::u16string ParentAct(std::int32_t width = 2);
  void OnparentSlot(const Focus& focus) { Onparent(focus); }

 protected:
  GUIParent* mParent = nullptr;
};

// An item that starts something ("GUIEntry"): taking the focus raises
// "activated" and nothing else.
class GUIEntry : public VXTargetClass<GUIEntry, GUIElement> {
 public:
  static inline std::int32_t sActivated = -1;
  static void DescribeType(VXTypeBuilder<GUIEntry>& type);
  std::u16string GetTag() override { return u"  " + ParentAct(); }
  void TakeFocus() override { Raise(sActivated); }
};

// A page of children ("GUIMenu"): left and right choose, enter focuses the
// chosen child; its "tag" numbers it, a "default" of 0 or more is chosen
// whenever it takes the focus.
class GUIMenu : public VXTargetClass<GUIMenu, GUIElement> {
 public:
  static constexpr std::int64_t kNoDefault = INT64_MIN;

  VXStr tag;
  std::int64_t defaultChild = kNoDefault;

  static void DescribeType(VXTypeBuilder<GUIMenu>& type);

  void SetTag() override;
  std::u16string GetTag() override { return mTag; }
  void TakeFocus() override;
  bool Enter() override;
  bool Left() override;
  bool Right() override;
  bool Back() override;
  void Render(GUIDisplay& display) override;
  std::int32_t GetAct() override;
  void Onparent(const Focus& focus) override;

  // The selected child: act held to the children; -1 without any.
  std::int32_t Selected() const;

 protected:
  void StepLeft();
  void StepRight();

  std::int32_t mAct = 0;
};

// A menu whose chosen child is entered at once ("GUIItemFolder"): its items
// show one at a time; left and right step to the neighbour item, and an item
// going back leaves the folder.
class GUIItemFolder : public VXTargetClass<GUIItemFolder, GUIMenu> {
 public:
  static void DescribeType(VXTypeBuilder<GUIItemFolder>& type) { type.Name("GUIItemFolder"); }
  void TakeFocus() override;
  bool Left() override;
  bool Right() override;
  bool Back() override;
  void FocusBack(GUIParent* leaving) override;
};

// An item shown inside an item folder ("GUIFolderElement"): the base of
// bookings and settings.
class GUIFolderElement : public VXTargetClass<GUIFolderElement, GUIElement> {
 public:
  static void DescribeType(VXTypeBuilder<GUIFolderElement>& type) { type.Name("GUIFolderElement"); }
  bool Enter() override { return true; }
  bool Left() override;
  bool Right() override;
  bool Back() override;
  void Render(GUIDisplay& display) override;
};
