#pragma once

#include <cstdint>

// The platform service's names for the leaderboards and achievements of the
// catalogue's tables: each table has a leaderboard number with a fixed word,
// a short code, and three achievements numbered right after its leaderboard
// (board + 1, + 2, + 3). Content data: a new table adds one row.
struct sGameCenterCatalogueTable {
  std::int64_t board;
  const char* word;  // "JX_LB_" + word
  const char* code;  // "JX_ACH_" + code + "_" + 1, 2 or 3
};

inline constexpr sGameCenterCatalogueTable kGameCenterCatalogue[] = {
    {978846, "Nebula", "NB"},   {978856, "IronForge", "IF"}, {978866, "DeepSea", "DS"},
    {1016507, "Pharaoh", "PH"}, {1045767, "Samurai", "SM"},  {1070887, "Carnival", "CN"},
    {1168907, "Dragon", "DR"},  {1177877, "Rally", "RL"},    {1177887, "Haunted", "HT"},
    {1177897, "Pirates", "PR"}, {1207947, "Galaxy", "GX"},   {1207957, "Jungle", "JG"},
    {1207967, "Arctic", "AR"},  {1208407, "Outlaw", "OL"},
};

inline constexpr std::int32_t kGameCenterAchievementsPerTable = 3;
