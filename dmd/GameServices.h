#pragma once

#include <cstdint>
#include <new>
#include <utility>

namespace Jy {
class LoadRepository;
}

// What the dot-matrix device takes from the game around it: the game's block
// arena, where every device object and pixel block lives, and the load
// repository of the game state being prepared, which reads the table's fonts
// and movies. This file and its source are the only ones of the library that
// name the game's globals.

// Memory from the game's block arena; the arena gives everything back at
// once when the game empties it, so dotMatrixFree only marks the end of use.
void* dotMatrixAllocate(std::int64_t bytes);
void dotMatrixFree(void* block);

// Where createFont and createMovie queue their files.
Jy::LoadRepository& dotMatrixLoadRepository();

// Constructs an object in the arena.
template <class T, class... A>
T* dotMatrixNew(A&&... arguments) {
  return new (dotMatrixAllocate(static_cast<std::int64_t>(sizeof(T)))) T(std::forward<A>(arguments)...);
}

// Destroys an object made by dotMatrixNew (through its virtual destructor
// when it has one) and hands its memory back.
template <class T>
void dotMatrixDelete(T* object) {
  if (object == nullptr) return;
  object->~T();
  dotMatrixFree(object);
}
