#pragma once

// The table's system objects: server-driven values and metric events,
// challenges, upgrades, presets and boosters, external slots and signals,
// user integer properties, the display handler, table settings, high
// scores, achievements and legal state, platform checkers.
void RegisterSystemTypes();
