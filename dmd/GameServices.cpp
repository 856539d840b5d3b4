/*
 * Binds the dot-matrix hooks to the game's globals: block allocation with a signed 32-bit size
 * check, and the game flow's load repository.
 */
#include "dmd/GameServices.h"

#include "jy/base/Fatal.h"
#include "shell/BlockObstackAllocator.h"
#include "shell/GameFlow.h"

void* dotMatrixAllocate(std::int64_t bytes) {
  if (bytes < 0 || bytes > 0x7FFFFFFF) JY_FATAL("dot-matrix allocation out of range");
  return gameAllocator.allocate(static_cast<std::int32_t>(bytes));
}

void dotMatrixFree(void* block) { gameAllocator.free(block); }

Jy::LoadRepository& dotMatrixLoadRepository() { return gameFlow.flowManager().loadRepository(); }
