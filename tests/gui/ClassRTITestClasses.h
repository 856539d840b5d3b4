#pragma once

#include "gui/ClassRTI.h"

// A small hierarchy for the run-time class tests: an interface, an abstract
// root, a concrete base, a derived class that shadows a base property and
// re-registers the interface, and a grandchild.
namespace RTITest {

class cTestLayout {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cTestLayout)

 public:
  virtual ~cTestLayout() = default;
  virtual int LayoutId() const = 0;
};

class cTestOther {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cTestOther)

 public:
  virtual ~cTestOther() = default;
};

class cTestNode {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cTestNode)

 public:
  virtual ~cTestNode() = default;
  Jy::String mName;
};

class cTestWidget : public cTestNode, public cTestLayout {
  RTI_DECLARE_CLASS(cTestWidget)

 public:
  ~cTestWidget() override { ++destroyed; }
  int LayoutId() const override { return 1; }

  bool mVisible = false;
  int mCount = 0;
  float mScale = 0.0f;
  Jy::String mCaption;
  signed char mTiny = 0;
  unsigned char mByte = 0;
  short mShort = 0;
  unsigned int mMask = 0;
  long long mBig = 0;
  unsigned long long mHuge = 0;

  void SetTitle(const Jy::String& title) { mTitle = title; }
  const Jy::String& GetTitle() const { return mTitle; }
  void SetLabel(Jy::PureString label) { mTitle = Jy::String(label); }
  Jy::PureString GetLabel() const { return mTitle; }
  // One method of every signature scripts can call; each notes its call.
  void Bump() { ++bumps; }
  void Toggle(bool on) { Note("Toggle", on ? 1 : 0); }
  void Poke(int value) { Note("Poke", value); }
  void Zoom(float scale) { Note("Zoom", static_cast<int>(scale * 10.0f)); }
  void Rename(const Jy::PureString& name) { mName = Jy::String(name); }
  void Take(cObjectPtr object) { Note("Take", object.mObject == this ? 1 : object.IsNull() ? 0 : 2); }
  void Pair(Jy::PureString name, int value) {
    mName = Jy::String(name);
    Note("Pair", value);
  }
  bool IsShown() { return mVisible; }
  Jy::PureString Named() { return mName; }
  bool IsNamed(const Jy::PureString& name) { return mName == name; }
  Jy::Ucs2 Wide(const Jy::PureString&) {
    Note("Wide", 0);
    return Jy::Ucs2();
  }
  // The chooser step's form: the other widget's count joins the sum when
  // the third argument is a widget.
  int Step(int index, int step, cTestWidget* other) {
    return index + step + mCount + (other != nullptr ? 1000 * other->mCount : 0);
  }
  void Note(const char* what, int value) {
    mLastCall = what;
    mLastValue = value;
  }
  Jy::String mLastCall;
  int mLastValue = 0;

  int GetBumps() const { return bumps; }
  int bumps = 0;
  static int destroyed;

 private:
  Jy::String mTitle;
};

// Shadows "Count" (the base's wins) and registers the interface again.
class cTestFancyWidget : public cTestWidget {
  RTI_DECLARE_CLASS(cTestFancyWidget)

 public:
  int LayoutId() const override { return 2; }
  int mFancyCount = 0;
  cTestFancyWidget* mChildPointer = nullptr;
};

class cTestFanciestWidget : public cTestFancyWidget {
  RTI_DECLARE_CLASS(cTestFanciestWidget)

 public:
  int mLevel = 0;
};

// Unrelated to the widgets; reads its extra keys itself.
class cTestRecord {
  RTI_DECLARE_ROOT_CLASS_KIND(cTestRecord, tForwardingClassRTI<cTestRecord>)

 public:
  virtual ~cTestRecord() = default;
  void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer);
  Jy::String mText;
  // The keys that named no property, as "key=value;".
  Jy::String mSeen;
};

}  // namespace RTITest
