#pragma once

#include <cstdint>

#include "jy/core/Ucs2.h"

// The menus' answer to the screen events that name the active table
// (gActiveTableID): its record's display name and UID; false when there is
// no such record. Installed at start-up with
// cZaruvidOnEnterScreenWithTableNameEvent::SetActiveTableSource.
bool GetMenuActiveTable(Jy::Ucs2& name, std::int32_t& uid);
