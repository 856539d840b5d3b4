/*
 * Registers JournalLayer as a child of cGUILayer, so configs can create it by class name.
 */
#include "tests/gui/GUITestSupport.h"

namespace GUITest {

RTI_DEFINE_LAYER_CLASS(JournalLayer)
void JournalLayer::InitClass(cClassRTIBase* rti, JournalLayer*) { RTI_ADD_PARENT(rti, GUI::cGUILayer); }

}  // namespace GUITest
