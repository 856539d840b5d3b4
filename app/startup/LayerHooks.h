#pragma once

// Connects the layers below the start-up to the ones above them: what a
// lower library may only reach through a hook or a maker is installed here,
// once, at the beginning of the engine's start-up.
void installLayerHooks();
