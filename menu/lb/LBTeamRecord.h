#pragma once

#include <cstdint>

// The football team a player plays for, as the game writes it into the
// extra data of the player's leaderboard entry: a version (1), then typed
// records; the first record of type 1 names the football table (49) and the
// team. -1 when the data names no team, is of another version or is cut
// short; a record whose length is negative or runs past the data ends the
// reading with no team.
std::int32_t ReadLBTeamRecord(const std::uint8_t* data, std::int32_t size);
