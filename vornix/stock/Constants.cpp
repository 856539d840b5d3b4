/*
 * Registers each constant type with its script name, the property name of its value ("Const", or
 * "Number" for IntConst), and a provider whose default is false, 0, 0.0f or a null string.
 */
#include "vornix/stock/Constants.h"

void ConstBOOL::DescribeType(VXTypeBuilder<ConstBOOL>& type) {
  Describe(type, "ConstBOOL", "Const", VX_PROVIDER(VXBoolPVP, false));
}
void ConstINT::DescribeType(VXTypeBuilder<ConstINT>& type) {
  Describe(type, "ConstINT", "Const", VX_PROVIDER(VXInt64PVP, 0));
}
void ConstFLOAT::DescribeType(VXTypeBuilder<ConstFLOAT>& type) {
  Describe(type, "ConstFLOAT", "Const", VX_PROVIDER(VXFloatPVP, 0.0f));
}
void ConstSTRING::DescribeType(VXTypeBuilder<ConstSTRING>& type) {
  Describe(type, "ConstSTRING", "Const", VX_PROVIDER(VXUcs2PVP, static_cast<const char*>(nullptr)));
}
void IntConst::DescribeType(VXTypeBuilder<IntConst>& type) {
  Describe(type, "IntConst", "Number", VX_PROVIDER(VXInt64PVP, 0));
}
