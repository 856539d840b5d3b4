// Configuration text from random bytes, set into run-time objects: every
// top-level text is a named constant, every structure is walked into a panel
// with text, number and flag properties, once with child paths ("Child:Key"
// reaching the panel's registered child) and once without. Whatever the text,
// a property is set, refused, or the number conversion takes its designed
// stop; the object path table never holds a cut path.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/FuzzGuard.h"
#include "gui/ClassRTI.h"
#include "gui/ConfigSerializer.h"
#include "jy/core/Config.h"

namespace {

class cFuzzItem {
  RTI_DECLARE_ROOT_CLASS(cFuzzItem)

 public:
  virtual ~cFuzzItem() = default;
  Jy::String mText;
  int mNumber = 0;
  float mScale = 0.0f;
  bool mFlag = false;
  unsigned char mByte = 0;
  long long mBig = 0;
};

class cFuzzPanel : public cFuzzItem {
  RTI_DECLARE_CLASS(cFuzzPanel)

 public:
  Jy::String mTitle;
  void SetCaption(const Jy::PureString& caption) { mCaption = Jy::String(caption); }
  Jy::PureString GetCaption() const { return mCaption; }
  Jy::String mCaption;
};

RTI_DEFINE_CLASS(cFuzzItem)
void cFuzzItem::InitClass(cClassRTIBase* rti, cFuzzItem*) {
  RTI_ADD_PROPERTY(rti, cFuzzItem, "Text", mText);
  RTI_ADD_PROPERTY(rti, cFuzzItem, "Number", mNumber);
  RTI_ADD_PROPERTY(rti, cFuzzItem, "Scale", mScale);
  RTI_ADD_PROPERTY(rti, cFuzzItem, "Flag", mFlag);
  RTI_ADD_PROPERTY(rti, cFuzzItem, "Byte", mByte);
  RTI_ADD_PROPERTY(rti, cFuzzItem, "Big", mBig);
}

RTI_DEFINE_CLASS(cFuzzPanel)
void cFuzzPanel::InitClass(cClassRTIBase* rti, cFuzzPanel*) {
  RTI_ADD_PARENT(rti, cFuzzItem);
  RTI_ADD_PROPERTY(rti, cFuzzPanel, "Title", mTitle);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cFuzzPanel, "Caption", SetCaption, GetCaption);
}

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool initialized = (cClassRTIRegistry::GetInstance()->Initialize(), true);
  (void)initialized;
  if (size > 1 << 16) return 0;
  Jy::Config config;
  Jy::TextFileMessages messages;
  if (!config.load(Jy::ConstString(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size)),
                   messages)) {
    return 0;
  }

  cFuzzPanel panel;
  cFuzzItem child;
  cConfigSerializer serializer;
  check(serializer.PushObject("Panel", cObjectPtr(&panel, &cFuzzPanel::s_ClassRTI)));
  check(serializer.PushObject("Child", cObjectPtr(&child, &cFuzzItem::s_ClassRTI)));
  serializer.PopObject();

  for (const Jy::ConfigNode& node : config.nodes) {
    if (node.value.isText()) {
      serializer.CreateConstant(node);
      continue;
    }
    // Names from the text may be refused, never cut.
    if (serializer.PushObject(node.name, cObjectPtr(&child, &cFuzzItem::s_ClassRTI))) {
      check(serializer.GetCurrentPath().length <= cConfigSerializer::kPathCapacity);
      serializer.PopObject();
    }
    check(serializer.GetCurrentPath() == "Panel");
    JyFuzz::guard([&] {
      const cObjectPtr handle(&panel, &cFuzzPanel::s_ClassRTI);
      handle.SerializeFrom(node, true, &serializer);
      handle.SerializeFrom(node.value, false, &serializer);
    });
  }
  return 0;
}
