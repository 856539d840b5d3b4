#pragma once

// All-pairs shortest routes over a small directed graph of a toy's
// positions (vertices 0 .. N-1) whose edges are the toy's moves. Entries
// for a route from `from` to `to` sit at `from + to * N`; a distance of
// kNoRoute means no route, a first step of -1 no edge.

#include <cstdint>

#include "jy/containers/DynamicArray.h"

class RouteFinder {
 public:
  static constexpr float kNoRoute = 99.0f;

  Jy::DynamicArray<float> distances;
  Jy::DynamicArray<std::int32_t> firstSteps;
  std::int32_t N = 0;

  // n vertices, no edges: every distance kNoRoute but 0 to itself.
  void SetVertexNum(std::int32_t n);
  // Keeps the edge when it is the first or a strictly shorter (or NaN)
  // one between its vertices; false for a vertex out of range.
  bool AddEdge(std::int32_t id, std::int32_t from, std::int32_t to, float weight);
  // Shortest routes through every intermediate vertex; ties keep the
  // earlier route.
  void GetRouteMatrix();
  // The first edge of a shortest route, -1 for none or a vertex out of range.
  std::int32_t FirstStep(std::int32_t from, std::int32_t to) const;
  float Distance(std::int32_t from, std::int32_t to) const;
};
