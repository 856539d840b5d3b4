#pragma once

#include <cstdint>

#include "gui/RTIProperty.h"
#include "jy/core/String.h"

// A text property of the menu sets held in place with a fixed room (keys,
// function names, screen names). A longer text is refused whole, never cut:
// a cut key or name could name another one. From configuration the refusal
// is a data error naming the file, the object and the key; from a script
// it is a script error.
template <class Host, std::int32_t N>
class tBoundedTextRTIProperty final : public cRTIProperty {
 public:
  using Member = Jy::EmbeddedString<N> Host::*;

  tBoundedTextRTIProperty(const Jy::PureString& name, Member member)
      : cRTIProperty(name, 0), mMember(member) {}

  bool SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node, cConfigSerializer* serializer) override {
    if (object.mObject == nullptr) return false;
    bool isText = false;
    const Jy::PureString text = RTIConfigText(node, serializer, isText);
    if (!isText) return false;
    if (text.length > N) {
      RTIDataError(serializer, node.name,
                   N == 32 ? "longer than 32 characters" : "longer than 64 characters");
      return false;
    }
    (static_cast<Host*>(object.mObject)->*mMember).set(text);
    return true;
  }
  SQInteger PushToSQStack(HSQUIRRELVM vm, cObjectPtr object) override {
    return ::PushToSQStack(vm, (static_cast<Host*>(object.mObject)->*mMember).view());
  }
  SQInteger PopFromSQStack(HSQUIRRELVM vm, cObjectPtr object) override {
    const Jy::PureString text = PopStringFromSQStack(vm, 3);
    if (text.length > N) return SQScriptError(vm, "a menu text longer than its room");
    (static_cast<Host*>(object.mObject)->*mMember).set(text);
    return 0;
  }

 private:
  Member mMember;
};

template <class Host, std::int32_t N>
cRTIProperty* MakeBoundedTextProperty(const char* name, Jy::EmbeddedString<N> Host::*member) {
  return new tBoundedTextRTIProperty<Host, N>(Jy::PureString(name), member);
}

#define RTI_ADD_BOUNDED_TEXT_PROPERTY(rti, T, name, member) \
  (rti)->AddProperty(::MakeBoundedTextProperty<T>(name, &T::member), false)
