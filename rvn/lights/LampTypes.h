#pragma once

// Registers the lamp script types ("LampFx" ... "ProcessableLightController
// ForBetterFXs") in their order; call before building a table's engine.
void RegisterLampTypes();
