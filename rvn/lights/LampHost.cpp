/*
 * Implements LampHost on a running Table. Binding lamps and adding processables go straight to the
 * table's own lists, and node lookup by name depends on whether the table is recoverable.
 */
#include "rvn/lights/LampHost.h"

#include "jy/base/Fatal.h"
#include "jy/scene/Model.h"
#include "jy/scene/Space.h"
#include "light/Light1.h"
#include "table/Table.h"

bool TableLampHost::BindLight(const Jy::PureString& node, Light1& light) { return mTable.add(node, light); }

void TableLampHost::AddProcessable(Processable& processable) { mTable.processables.add(&processable); }

Jy::Fp::Transformable* TableLampHost::FindNode(const Jy::PureString& name) {
  // A recoverable table uses the lookup that can return null; otherwise the reference-returning
  // lookup is used.
  Jy::Fp::Space* node =
      mTable.recoverable ? mTable.tableModel.findSpaceByName(name) : &mTable.tableModel.getSpaceByName(name);
  // A node that is not Transformable is treated as not found.
  if (node == nullptr || !node->isInstanceOf(Jy::Fp::Transformable::staticTypeInfo())) return nullptr;
  return static_cast<Jy::Fp::Transformable*>(node);
}
