#pragma once

#include <cstdint>

#include "vornix/VXTargetClass.h"

// A constant: one value set by the script, handed on unchanged on every
// "get" as "number". T is the port's value type, P its provider.
template <class C, class T>
class VXConstant : public VXTargetClass<C, VXTarget> {
 public:
  T value{};
  static inline std::int32_t sNumber = -1;

  void Get() { this->Raise(sNumber, value); }

 protected:
  template <class P>
  static void Describe(VXTypeBuilder<C>& type, const char* typeName, const char* property, P* provider) {
    type.Name(typeName);
    type.template Property<&C::value>(property, provider);
    type.template Slot<&C::Get>("get");
    sNumber = type.template Signal<T>("number");
  }
};

class ConstBOOL : public VXConstant<ConstBOOL, bool> {
 public:
  static void DescribeType(VXTypeBuilder<ConstBOOL>& type);
};
class ConstINT : public VXConstant<ConstINT, std::int64_t> {
 public:
  static void DescribeType(VXTypeBuilder<ConstINT>& type);
};
class ConstFLOAT : public VXConstant<ConstFLOAT, float> {
 public:
  static void DescribeType(VXTypeBuilder<ConstFLOAT>& type);
};
class ConstSTRING : public VXConstant<ConstSTRING, VXUcs2> {
 public:
  static void DescribeType(VXTypeBuilder<ConstSTRING>& type);
};
// ConstINT under another type name, its value named "Number".
class IntConst : public VXConstant<IntConst, std::int64_t> {
 public:
  static void DescribeType(VXTypeBuilder<IntConst>& type);
};
