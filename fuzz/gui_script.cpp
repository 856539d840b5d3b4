// Random script snippets run by the menus' binding on a native object of every
// property kind, as a menu button's action runs on its button: compiled with
// cSQScript, run with the object's instance as "this" under an instruction
// limit. A snippet may fail; it may never reach the fatal stop, leave the
// stack changed or touch the object outside its properties.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/FuzzGuard.h"
#include "gui/ClassRTI.h"
#include "gui/SQVM.h"
#include "jy/core/Ucs2.h"

namespace {

class cFuzzScriptTarget {
  RTI_DECLARE_ROOT_CLASS(cFuzzScriptTarget)

 public:
  virtual ~cFuzzScriptTarget() = default;

  bool mFlag = false;
  signed char mTiny = 0;
  unsigned char mByte = 0;
  short mShort = 0;
  int mCount = 0;
  unsigned int mMask = 0;
  long long mBig = 0;
  float mScale = 0.0f;
  Jy::String mText;
  cObjectPtr mHandle;
  Jy::DynamicArray<int> mNumbers;
  Jy::DynamicArray<cFuzzScriptTarget*> mItems;
  cFuzzScriptTarget* mLink = nullptr;
  Jy::Ucs2 mWide;

  const Jy::Ucs2& GetWide() const { return mWide; }
  void SetLabel(const Jy::PureString& label) { mText = Jy::String(label); }
  Jy::PureString GetLabel() const { return mText; }

  void Bump() { ++mCount; }
  void Toggle(bool on) { mFlag = on; }
  void Poke(int value) { mCount = value; }
  void Zoom(float scale) { mScale = scale; }
  void Rename(const Jy::PureString& text) { mText = Jy::String(text); }
  void Take(cObjectPtr object) { mHandle = object; }
  void Pair(Jy::PureString text, int value) {
    mText = Jy::String(text);
    mCount = value;
  }
  bool IsOn() { return mFlag; }
  Jy::PureString Named() { return mText; }
  bool IsNamed(const Jy::PureString& text) { return mText == text; }
  Jy::Ucs2 Translate(const Jy::PureString&) { return mWide; }
  int Step(int index, int step, cFuzzScriptTarget* other) {
    return index + step + (other != nullptr ? other->mCount : 0);
  }
};

RTI_DEFINE_CLASS(cFuzzScriptTarget)
void cFuzzScriptTarget::InitClass(cClassRTIBase* rti, cFuzzScriptTarget*) {
  RTI_ADD_PROPERTY(rti, cFuzzScriptTarget, "Flag", mFlag);
  RTI_ADD_PROPERTY(rti, cFuzzScriptTarget, "Tiny", mTiny);
  RTI_ADD_PROPERTY(rti, cFuzzScriptTarget, "Byte", mByte);
  RTI_ADD_PROPERTY(rti, cFuzzScriptTarget, "Short", mShort);
  RTI_ADD_PROPERTY(rti, cFuzzScriptTarget, "Count", mCount);
  RTI_ADD_PROPERTY(rti, cFuzzScriptTarget, "Mask", mMask);
  RTI_ADD_PROPERTY(rti, cFuzzScriptTarget, "Big", mBig);
  RTI_ADD_PROPERTY(rti, cFuzzScriptTarget, "Scale", mScale);
  RTI_ADD_PROPERTY(rti, cFuzzScriptTarget, "Text", mText);
  RTI_ADD_PROPERTY(rti, cFuzzScriptTarget, "Handle", mHandle);
  RTI_ADD_PROPERTY(rti, cFuzzScriptTarget, "Numbers", mNumbers);
  RTI_ADD_PROPERTY(rti, cFuzzScriptTarget, "Items", mItems);
  RTI_ADD_PROPERTY(rti, cFuzzScriptTarget, "Link", mLink);
  RTI_ADD_GETTER_PROPERTY(rti, cFuzzScriptTarget, "Wide", GetWide);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cFuzzScriptTarget, "Label", SetLabel, GetLabel);
  RTI_ADD_FUNCTION(rti, cFuzzScriptTarget, "Bump", Bump);
  RTI_ADD_FUNCTION(rti, cFuzzScriptTarget, "Toggle", Toggle);
  RTI_ADD_FUNCTION(rti, cFuzzScriptTarget, "Poke", Poke);
  RTI_ADD_FUNCTION(rti, cFuzzScriptTarget, "Zoom", Zoom);
  RTI_ADD_FUNCTION(rti, cFuzzScriptTarget, "Rename", Rename);
  RTI_ADD_FUNCTION(rti, cFuzzScriptTarget, "Take", Take);
  RTI_ADD_FUNCTION(rti, cFuzzScriptTarget, "Pair", Pair);
  RTI_ADD_FUNCTION(rti, cFuzzScriptTarget, "IsOn", IsOn);
  RTI_ADD_FUNCTION(rti, cFuzzScriptTarget, "Named", Named);
  RTI_ADD_FUNCTION(rti, cFuzzScriptTarget, "IsNamed", IsNamed);
  RTI_ADD_FUNCTION(rti, cFuzzScriptTarget, "Translate", Translate);
  RTI_ADD_FUNCTION(rti, cFuzzScriptTarget, "Step", Step);
}

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 14) return 0;
  static cFuzzScriptTarget target;
  static cFuzzScriptTarget other;
  target = cFuzzScriptTarget();
  other = cFuzzScriptTarget();
  target.mLink = &other;
  target.mItems.add(&other);
  target.mNumbers.add(3);
  bool finished = false;
  JyFuzz::guard([&] {
    // A fresh VM per input: a snippet may fill the root table, and closing
    // the VM frees whatever it built, cycles too.
    gSQVM.Init();
    cClassRTIRegistry::GetInstance()->Initialize();
    {
      const cSQVMLock lock;
      sq_setsteplimit(gSQVM.GetVM(), 20000);
      const SQInteger top = sq_gettop(gSQVM.GetVM());
      cSQRef self = gSQVM.CreateObjectRef(cObjectPtr(&target, &cFuzzScriptTarget::s_ClassRTI));
      cSQScript script;
      const Jy::PureString text(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size));
      if (script.Create(text)) {
        script.Run(self);
        bool result = false;
        script.Run(self, result);
        script.Run(cSQRef());
      }
      check(sq_gettop(gSQVM.GetVM()) == top);
    }
    gSQVM.Shutdown();
    finished = true;
  });
  // A snippet is outside the program's own data: it may fail, never stop.
  check(finished);
  // Writes reach members only through their properties.
  check(target.mLink == &other && target.mItems.count == 1 && target.mNumbers.count == 1);
  check(target.mBig == 0 && target.mWide.length == 0);
  return 0;
}
