// The probe classes the test layers name.
#include "tests/menu/infopane/InfoPaneFixture.h"

namespace InfoPaneTest {

// Registers the probe pane with the RTI under its three listed parents, so the test layers can
// name it.
RTI_DEFINE_CLASS(cProbeInfoPane)
void cProbeInfoPane::InitClass(cClassRTIBase* rti, cProbeInfoPane*) {
  RTI_ADD_PARENT(rti, cInfoPane);
  RTI_ADD_PARENT(rti, cOrientedScreenHandler);
  RTI_ADD_PARENT(rti, GUI::cGUIScreenHandler);
}

// Does the same for the probe dial and its three parents.
RTI_DEFINE_CLASS(cProbeDefaultDial)
void cProbeDefaultDial::InitClass(cClassRTIBase* rti, cProbeDefaultDial*) {
  RTI_ADD_PARENT(rti, cInfoPaneDefaultDialSwitch);
  RTI_ADD_PARENT(rti, cInfoPaneDialSwitchBase);
  RTI_ADD_PARENT(rti, cDialSwitchBaseComponent);
}

}  // namespace InfoPaneTest
