#pragma once

#include <cstdint>

namespace Jy::Fp {
class Model;
}

// The menus change their look with the table the player has chosen. These
// free functions are how the start-up, the frame step, the menus and the
// table screens reach the GUI skin handler: they turn a table (by list
// index or by context id) into the skin number to show, a base table
// standing for its selected skin. Main thread only.

// Reads the handler's configuration ("skin_handlers.cfg" in the GUI's
// configuration folder) and applies the current skin to the global GUI
// materials and lights.
void guiSkinInitialize();
void guiSkinUpdateMaterials(Jy::Fp::Model* model);
// One step of a pending skin change (every simulation pass).
void guiSkinProcess(float dt);
bool isGuiSkinChangePrepared();

// The skin number of a table: -1 for index -1, for an index outside the
// table list, and for a table without a record; a base table gives the
// number of its selected skin's record.
std::int32_t guiSkinNumberForIndex(std::int32_t index);
// The same for a table context id (-1 when no table has it).
std::int32_t guiSkinNumberForContextId(std::int32_t contextId);

// Selects the skin of the table at a list index, or of a context id.
void ActivateGUISkinByIndex(std::int32_t index);
void ActivateGUISkin(std::int32_t contextId);
// Applies the skin of a context id again (not forced).
void RefreshGUISkin(std::int32_t contextId);
