// Outside text through the script framework's value providers and type-name
// lookups: every provider parses and prints any text without reaching the
// fatal stop; malformed numbers keep the default and set the error record;
// skeleton type names find a type only with a size it supports.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXEngine.h"
#include "vornix/VXPropertyValueProvider.h"
#include "vornix/VXTargetClass.h"

namespace {

// A test target with an eight-entry 64-bit family and a float, registered as "Case" with sizes 2,
// 4 and 8, so size lookups have a list to check against.
class FuzzCase : public VXTargetClass<FuzzCase, VXTarget> {
 public:
  std::int64_t value[8] = {};
  float interval = 0.0f;
  static void DescribeType(VXTypeBuilder<FuzzCase>& type) {
    type.Name("Case").Sizes(2, 4, 8);
    type.PropertyFamily<&FuzzCase::value>("value", 0, VX_PROVIDER(VXInt64PVP, 0));
    type.Property<&FuzzCase::interval>("interval", VX_PROVIDER(VXFloatPVP, 1.0f));
  }
};
// Derives from the case type and adds only its own name.
class FuzzCaseX : public VXTargetClass<FuzzCaseX, FuzzCase> {
 public:
  static void DescribeType(VXTypeBuilder<FuzzCaseX>& type) { type.Name("CaseX"); }
};
// A target with one UCS-2 label and no size list.
class FuzzPlain : public VXTargetClass<FuzzPlain, VXTarget> {
 public:
  VXUcs2 label;
  static void DescribeType(VXTypeBuilder<FuzzPlain>& type) {
    type.Name("Timer");
    type.Property<&FuzzPlain::label>("label", VX_PROVIDER(VXUcs2PVP, "x"));
  }
};
VX_REGISTER_TARGET(FuzzCase);
VX_REGISTER_TARGET(FuzzCaseX);
VX_REGISTER_TARGET(FuzzPlain);

// Parses and prints the text, then saves the value into a 300-byte buffer and loads it back
// through a second handler over the same buffer. The load must stop exactly where the save
// stopped. Both calls get the same 44.
template <class P>
void Roundtrip(P& provider, VXEngine& engine, const Jy::PureString& text) {
  const void* value = provider.Parse(&engine, text);
  provider.ToString(&engine, value);
  // The providers are static, so an error left here would carry into the next input and into the
  // error check of the integer case.
  provider.ResetError();
  PlatformLib::RCOReference<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(300));
  DataBufferIOHandler out(buffer);
  provider.SaveValue(out, value, 44);
  DataBufferIOHandler in(buffer);
  // A value-initialised destination of the provider's own value type.
  typename P::ValueType loaded{};
  provider.LoadValue(&engine, in, &loaded, 44);
  if (in.GetPosition() != out.GetPosition()) std::abort();
}

// This is the reference for the boolean case: only "1" or a case-insensitive "true" counts as
// true, so "0", "yes" and an empty text all count as false.
bool IsTrueText(const Jy::PureString& text) {
  if (text.length == 1) return text.data[0] == '1';
  return text.length == 4 && text.compareIgnoreCase("true") == 0;
}

}  // namespace

// The first byte selects the case and the rest is the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 4096) return 0;
  // A fresh engine per input: parsed texts and error records live in it.
  VXEngine engine(8, 10, 1);
  // These providers live across inputs. The integer default of 42 is set again on each run.
  static VXBoolPVP booleans;
  static VXInt64PVP integers;
  static VXIntPVP ints;
  static VXFloatPVP floats;
  static VXStringPVP strings;
  static VXUcs2PVP texts;
  integers.SetDefaultValue(42);

  // Size is at least 1, so the length size - 1 is never negative.
  const Jy::PureString text(reinterpret_cast<const char*>(data + 1), static_cast<std::int32_t>(size - 1));
  // Selector values 0 to 6 have their own cases, and 7 goes to the default.
  switch (data[0] % 8) {
    case 0: {
      const bool value = *static_cast<const bool*>(booleans.Parse(&engine, text));
      if (value != IsTrueText(text)) std::abort();
      Roundtrip(booleans, engine, text);
      break;
    }
    case 1: {
      // Parse returns a pointer to the parsed value, which is read at once.
      const std::int64_t value = *static_cast<const std::int64_t*>(integers.Parse(&engine, text));
      const bool number = text.isS64();
      // The error flag must be the exact opposite of isS64: "123" sets no error, while "12a" sets
      // one and leaves the default of 42.
      if (integers.HasError() == number) std::abort();
      if (!number && value != 42) std::abort();
      Roundtrip(integers, engine, text);
      break;
    }
    case 2:
      Roundtrip(ints, engine, text);
      Roundtrip(floats, engine, text);
      break;
    case 3:
      Roundtrip(strings, engine, text);
      break;
    case 4:
      Roundtrip(texts, engine, text);
      break;
    case 5: {
      VXStr name;
      VXStr typeName;
      std::int32_t parsedSize = 0;
      // Only a successful parse is checked, and its size must lie between 0 and 99999.
      if (VXTarget::ParseTypeName(text, name, typeName, parsedSize) &&
          (parsedSize < 0 || parsedSize > 99999)) {
        std::abort();
      }
      break;
    }
    case 6: {
      VXTargetDesc* desc = nullptr;
      std::int32_t typeSize = 0;
      if (VXTarget::FindType(text, desc, typeSize)) {
        // A type that lists sizes may not yield a size above its largest one; a type without a
        // list, such as "Timer", meets only the general bound.
        if (desc->sizes.count > 0 && typeSize > desc->GetLargestSize()) std::abort();
        if (typeSize < 0 || typeSize > 0xFFFF) std::abort();
      }
      break;
    }
    default: {
      // Parses a whole target from the text; any object that results must also print.
      VXTarget* object = VXTarget::Parse(&engine, text);
      if (object != nullptr) object->ToString();
      break;
    }
  }
  return 0;
}
