#pragma once

// The running table's system objects: game types and the table-mode check,
// the on-screen buttons and system events, how-to-play, debug keys and the
// table debug interface.
void RegisterTableSystemTypes();
