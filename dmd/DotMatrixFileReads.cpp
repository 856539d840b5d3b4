/*
 * Defines the dot-matrix log at notice level and the helper that warns of a file that failed to
 * load.
 */
#include "dmd/DotMatrixFileReads.h"

Jy::Log log_dotmatrix(Jy::log, Jy::PureString("dotmatrix", 9), Jy::logNotice);

bool failDotMatrixLoad(const char* kind, const Jy::PureString& path, const char* why) {
  JY_LOG(log_dotmatrix, Jy::logWarning, "The dot-matrix %n %n cannot be loaded: %n", kind, path, why);
  return false;
}
