#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "menu/LOMAutoNavInterface.h"

// What menu screens ask of the side info-pane layers ("InfoPane",
// "GroupInfoPane"), found by layer name in the GUI root: bring the pane in
// or out, and the navigable nodes it lends the screen's focus graph. A
// layer without the interface, or no such layer, is simply left alone.
class cLOMInfoPaneInterface {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cLOMInfoPaneInterface)

 public:
  cLOMInfoPaneInterface() = default;
  virtual ~cLOMInfoPaneInterface() = default;
  cLOMInfoPaneInterface(const cLOMInfoPaneInterface&) = delete;
  cLOMInfoPaneInterface& operator=(const cLOMInfoPaneInterface&) = delete;

  virtual void Activate(std::int32_t flags) = 0;
  virtual void Deactivate(std::int32_t flags) = 0;
  // Appends the navigation interfaces of the pane's active nodes.
  virtual void GetActiveExternalNavNodes(tLOMAutoNavList& list) = 0;

  // The interface of the GUI root's layer of that name, or null.
  static cLOMInfoPaneInterface* Find(const Jy::PureString& layerName);
};
