/*
 * Registers run-time class descriptors for the test hierarchy. Each InitClass names a class's
 * parent, the fields and accessor pairs it exposes as properties, the methods scripts may call and
 * the interfaces it implements. cTestWidget builds on cTestNode and implements cTestLayout;
 * cTestFancyWidget builds on cTestWidget, and cTestFanciestWidget builds on that. cTestRecord
 * stands apart with a forwarding kind whose SerializeCustom collects keys itself.
 */
#include "tests/gui/ClassRTITestClasses.h"

namespace RTITest {

// Counts cTestWidget destructions across all instances; the destructor increments it, so tests can
// check how many widgets were deleted.
int cTestWidget::destroyed = 0;

RTI_DEFINE_ABSTRACT_CLASS(cTestLayout)
void cTestLayout::InitClass(cClassRTIBase*, cTestLayout*) {}

RTI_DEFINE_ABSTRACT_CLASS(cTestOther)
void cTestOther::InitClass(cClassRTIBase*, cTestOther*) {}

RTI_DEFINE_ABSTRACT_CLASS(cTestNode)
void cTestNode::InitClass(cClassRTIBase* rti, cTestNode*) { RTI_ADD_PROPERTY(rti, cTestNode, "Name", mName); }

RTI_DEFINE_CLASS(cTestWidget)
void cTestWidget::InitClass(cClassRTIBase* rti, cTestWidget*) {
  RTI_ADD_PARENT(rti, cTestNode);
  RTI_ADD_PROPERTY(rti, cTestWidget, "Visible", mVisible);
  RTI_ADD_PROPERTY(rti, cTestWidget, "Count", mCount);
  RTI_ADD_PROPERTY(rti, cTestWidget, "Scale", mScale);
  RTI_ADD_PROPERTY(rti, cTestWidget, "Caption", mCaption);
  RTI_ADD_PROPERTY(rti, cTestWidget, "Tiny", mTiny);
  RTI_ADD_PROPERTY(rti, cTestWidget, "Byte", mByte);
  RTI_ADD_PROPERTY(rti, cTestWidget, "Short", mShort);
  RTI_ADD_PROPERTY(rti, cTestWidget, "Mask", mMask);
  RTI_ADD_PROPERTY(rti, cTestWidget, "Big", mBig);
  RTI_ADD_PROPERTY(rti, cTestWidget, "Huge", mHuge);
  // Title and Label both read and write mTitle, one through a String reference pair and the other
  // through a by-value PureString pair.
  RTI_ADD_ACCESSOR_PROPERTY(rti, cTestWidget, "Title", SetTitle, GetTitle);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cTestWidget, "Label", SetLabel, GetLabel);
  // Bumps has a getter only, which reads the counter that Bump raises.
  RTI_ADD_GETTER_PROPERTY(rti, cTestWidget, "Bumps", GetBumps);
  RTI_ADD_FUNCTION(rti, cTestWidget, "Bump", Bump);
  RTI_ADD_FUNCTION(rti, cTestWidget, "Toggle", Toggle);
  RTI_ADD_FUNCTION(rti, cTestWidget, "Poke", Poke);
  RTI_ADD_FUNCTION(rti, cTestWidget, "Zoom", Zoom);
  RTI_ADD_FUNCTION(rti, cTestWidget, "Rename", Rename);
  RTI_ADD_FUNCTION(rti, cTestWidget, "Take", Take);
  RTI_ADD_FUNCTION(rti, cTestWidget, "Pair", Pair);
  RTI_ADD_FUNCTION(rti, cTestWidget, "IsShown", IsShown);
  RTI_ADD_FUNCTION(rti, cTestWidget, "Named", Named);
  RTI_ADD_FUNCTION(rti, cTestWidget, "IsNamed", IsNamed);
  RTI_ADD_FUNCTION(rti, cTestWidget, "Wide", Wide);
  RTI_ADD_FUNCTION(rti, cTestWidget, "Step", Step);
  RTI_ADD_INTERFACE(rti, cTestWidget, cTestLayout);
}

RTI_DEFINE_CLASS(cTestFancyWidget)
void cTestFancyWidget::InitClass(cClassRTIBase* rti, cTestFancyWidget*) {
  RTI_ADD_PARENT(rti, cTestWidget);
  RTI_ADD_PROPERTY(rti, cTestFancyWidget, "Count", mFancyCount);
  // Both names point at mFancyCount, and FancyCount is the name that does not collide with the
  // base's Count.
  RTI_ADD_PROPERTY(rti, cTestFancyWidget, "FancyCount", mFancyCount);
  RTI_ADD_INTERFACE(rti, cTestFancyWidget, cTestLayout);
}

RTI_DEFINE_CLASS(cTestFanciestWidget)
void cTestFanciestWidget::InitClass(cClassRTIBase* rti, cTestFanciestWidget*) {
  RTI_ADD_PARENT(rti, cTestFancyWidget);
  RTI_ADD_PROPERTY(rti, cTestFanciestWidget, "Level", mLevel);
}

RTI_DEFINE_CLASS_KIND(cTestRecord, tForwardingClassRTI<cTestRecord>)
void cTestRecord::InitClass(cClassRTIBase* rti, cTestRecord*) {
  RTI_ADD_PROPERTY(rti, cTestRecord, "Text", mText);
}

// Example: a node named Extra whose value text is 5 turns an empty mSeen into "Extra=5;", and the
// next such key is appended after it.
void cTestRecord::SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer*) {
  mSeen += node.name;
  mSeen += '=';
  mSeen += node.value.text();
  mSeen += ';';
}

}  // namespace RTITest
