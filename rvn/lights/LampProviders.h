#pragma once

// Node-name properties: an 8-bit text naming a node of the table's or the
// playfield's model; the definition tells a table editor which model offers
// the names. The object resolves the name itself.

#include "vornix/VXPropertyValueProvider.h"

class VXGeometryPVPTable : public VXStringPVP {
 public:
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("GeometrySelector(\"table.jym\")"); }
};

class VXGeometryPVPPlayfield : public VXStringPVP {
 public:
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("GeometrySelector(\"playfield.jym\")"); }
};
