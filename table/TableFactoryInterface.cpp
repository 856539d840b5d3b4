/*
 * Casts an engine to its table interface, or to null, and looks up host nodes by name through the
 * host table.
 */
#include "table/TableFactoryInterface.h"

#include "table/PlayTable.h"
#include "vornix/VXEngine.h"

TableFactoryInterface* TableFactoryInterface::Of(VXEngine* engine) {
  return dynamic_cast<TableFactoryInterface*>(engine);
}

Jy::Fp::Space* TableFactoryInterface::GetSpaceByName(const Jy::PureString& name) const {
  return host != nullptr ? host->scriptNode(name) : nullptr;
}
