#pragma once

// What table elements use of the running table while they build their
// geometry: its physics descriptor (set while it initialises), its host
// table and the host model's nodes by name. The running table is one; an
// engine without a host (a script bench, a tool) is none.

#include "jy/core/String.h"

class PlayTable;
class TablePyhicsDescriptor;
class VXEngine;
namespace Jy::Fp {
class Space;
}

struct TableFactoryInterface {
  TablePyhicsDescriptor* physicsDescriptor = nullptr;
  PlayTable* host = nullptr;

  // The running table the engine is, or null.
  static TableFactoryInterface* Of(VXEngine* engine);

  // The host model's node the table data names. A missing node stops the
  // program for its own tables; a downloaded table gets null and its host
  // notes why (loadError), which refuses the table. Null without a host.
  Jy::Fp::Space* GetSpaceByName(const Jy::PureString& name) const;
};
