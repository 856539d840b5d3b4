#pragma once

class Timer;
class VXTarget;

// The stock timer an object makes for itself, named by the pattern from the
// owner's name ("%n._SaveTimer").
Timer* MakeOwnTimer(VXTarget& owner, const char* pattern);
