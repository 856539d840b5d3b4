/*
 * Sorts an errno value into none, notFound (ENOENT) or systemError, keeping the number itself.
 */
#include "jy/core/SysError.h"

#include <cerrno>

namespace Jy {

void SysError::setFromErrno() { setFromErrno(errno); }

void SysError::setFromErrno(int number) {
  errorNumber = number;
  if (number == 0) {
    kind = none;
  } else if (number == ENOENT) {
    kind = notFound;
  } else {
    kind = systemError;
  }
}

}  // namespace Jy
