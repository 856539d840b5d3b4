// Configuration text from random bytes, built into run-time objects.
//
// The walk: every top-level text is a named constant, every structure is
// walked into a panel with text, number and flag properties, once with child
// paths ("Child:Key" reaching the panel's registered child) and once without.
// Whatever the text, a property is set or refused (its data error logged, as
// for outside data); the object path table never holds a cut path.
//
// The build: the input, split at 0xFF bytes, is a file "menu.cfg" and the
// files "inc1.cfg", "inc2.cfg", ... it may include, in an in-memory file
// system; the serializer builds them with templates, includes, constants and
// references, once as the program's own data (where a data error stops) and
// once as outside data, which must never stop. Every object built is freed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzGuard.h"
#include "gui/ClassRTI.h"
#include "gui/ConfigSerializer.h"
#include "jy/core/Config.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

class cFuzzShape {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cFuzzShape)

 public:
  virtual ~cFuzzShape() = default;
  virtual int Corners() const = 0;
};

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
  Jy::DynamicArray<int> mNumbers;
  Jy::DynamicArray<Jy::String> mWords;
  cFuzzItem* mLink = nullptr;
  Jy::DynamicArray<cFuzzItem*> mItems;
  // Kept, never deleted: the target frees every object the build made.
  void SetOwned(cFuzzItem* item) { mOwned = item; }
  cFuzzItem* GetOwned() const { return mOwned; }
  cFuzzItem* mOwned = nullptr;
  void Poke(int value) { mNumber = value; }
};

class cFuzzPanel : public cFuzzItem, public cFuzzShape {
  RTI_DECLARE_CLASS(cFuzzPanel)

 public:
  int Corners() const override { return 4; }
  Jy::String mTitle;
  void SetCaption(const Jy::PureString& caption) { mCaption = Jy::String(caption); }
  Jy::PureString GetCaption() const { return mCaption; }
  Jy::String mCaption;
  Jy::DynamicArray<cFuzzShape*> mShapes;
};

RTI_DEFINE_ABSTRACT_CLASS(cFuzzShape)
void cFuzzShape::InitClass(cClassRTIBase*, cFuzzShape*) {}

RTI_DEFINE_CLASS(cFuzzItem)
void cFuzzItem::InitClass(cClassRTIBase* rti, cFuzzItem*) {
  RTI_ADD_PROPERTY(rti, cFuzzItem, "Text", mText);
  RTI_ADD_PROPERTY(rti, cFuzzItem, "Number", mNumber);
  RTI_ADD_PROPERTY(rti, cFuzzItem, "Scale", mScale);
  RTI_ADD_PROPERTY(rti, cFuzzItem, "Flag", mFlag);
  RTI_ADD_PROPERTY(rti, cFuzzItem, "Byte", mByte);
  RTI_ADD_PROPERTY(rti, cFuzzItem, "Big", mBig);
  RTI_ADD_PROPERTY(rti, cFuzzItem, "Numbers", mNumbers);
  RTI_ADD_PROPERTY(rti, cFuzzItem, "Words", mWords);
  RTI_ADD_PROPERTY(rti, cFuzzItem, "Link", mLink);
  RTI_ADD_PROPERTY(rti, cFuzzItem, "Items", mItems);
  RTI_ADD_OWNED_OBJECT_PROPERTY(rti, cFuzzItem, "Owned", SetOwned, GetOwned);
  RTI_ADD_FUNCTION(rti, cFuzzItem, "Poke", Poke);
}

RTI_DEFINE_CLASS(cFuzzPanel)
void cFuzzPanel::InitClass(cClassRTIBase* rti, cFuzzPanel*) {
  RTI_ADD_PARENT(rti, cFuzzItem);
  RTI_ADD_PROPERTY(rti, cFuzzPanel, "Title", mTitle);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cFuzzPanel, "Caption", SetCaption, GetCaption);
  RTI_ADD_INTERFACE_ARRAY_PROPERTY(rti, cFuzzPanel, "Shapes", mShapes);
  RTI_ADD_INTERFACE(rti, cFuzzPanel, cFuzzShape);
}

void check(bool condition) {
  if (!condition) std::abort();
}

// The property walk over stack objects, as the existing class code does it.
void walk(const std::uint8_t* data, std::size_t size) {
  Jy::Config config;
  Jy::TextFileMessages messages;
  if (!config.load(Jy::ConstString(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size)),
                   messages)) {
    return;
  }
  cFuzzPanel panel;
  cFuzzItem child;
  cConfigSerializer serializer;
  serializer.SetOutsideData(true);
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
    bool finished = false;
    JyFuzz::guard([&] {
      const cObjectPtr handle(&panel, &cFuzzPanel::s_ClassRTI);
      handle.SerializeFrom(node, true, &serializer);
      handle.SerializeFrom(node.value, false, &serializer);
      finished = true;
    });
    check(finished);
  }
  // Whatever the walk created through object properties is no stack object.
  std::set<void*> freed{&panel, &child};
  for (std::int32_t i = 0; i < serializer.GetObjectCount(); ++i) {
    cObjectPtr object = serializer.GetObjectAt(i);
    if (object.mObject != nullptr && freed.insert(object.mObject).second) object.Delete();
  }
}

// A whole build from files.
void build(const std::uint8_t* data, std::size_t size, bool outside) {
  AppTest::MemoryFileSystem files;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  for (int part = 0; start <= input.size(); ++part) {
    const std::size_t end = std::min(input.find('\xFF', start), input.size());
    const std::string name = part == 0 ? "menu.cfg" : "inc" + std::to_string(part) + ".cfg";
    files.files[name] = std::string(input.substr(start, end - start));
    start = end + 1;
  }
  cConfigSerializer serializer;
  serializer.SetFileSystem(&files);
  serializer.SetOutsideData(outside);
  bool finished = false;
  JyFuzz::guard([&] {
    serializer.Create("menu.cfg");
    finished = true;
  });
  // Outside data is logged and skipped, never a stop.
  if (outside) check(finished);
  std::set<void*> freed;
  for (std::int32_t i = 0; i < serializer.GetObjectCount(); ++i) {
    cObjectPtr object = serializer.GetObjectAt(i);
    check(object.mClass != nullptr);
    if (object.mObject != nullptr && freed.insert(object.mObject).second) object.Delete();
  }
  check(files.opened == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool initialized = (cClassRTIRegistry::GetInstance()->Initialize(), true);
  (void)initialized;
  if (size > 1 << 16) return 0;
  walk(data, size);
  build(data, size, true);
  build(data, size, false);
  return 0;
}
