/*
 * Makes asking a meta game for a player name a fatal stop by default.
 */
#include "table/MetaGame.h"

#include "jy/base/Fatal.h"

const char* cZaruvidMetaGame::GetNameOf(int) const { JY_FATAL("this meta game has no player names"); }
