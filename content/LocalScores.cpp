#include "content/LocalScores.h"

cZaruvidLocalScoreHolder gLocalScores;
