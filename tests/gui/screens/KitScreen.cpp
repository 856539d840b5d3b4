/*
 * Registers KitButton's runtime type info, with cBasicNavComponent as its parent class.
 */
#include "tests/gui/screens/KitScreen.h"

namespace ScreenTest {

RTI_DEFINE_CLASS(KitButton)

void KitButton::InitClass(cClassRTIBase* rti, KitButton*) { RTI_ADD_PARENT(rti, cBasicNavComponent); }

}  // namespace ScreenTest
