/*
 * Builds the all-pairs shortest-route tables. SetVertexNum sizes and clears both flat arrays,
 * AddEdge seeds the direct edges, and GetRouteMatrix relaxes every route through each intermediate
 * vertex, so it has to run after the last AddEdge. FirstStep and Distance then read the finished
 * tables with bounds-checked lookups.
 */
#include "rvn/mechanics/RouteFinder.h"

void RouteFinder::SetVertexNum(std::int32_t n) {
  N = n > 0 ? n : 0;
  const std::int32_t cells = N * N;
  distances.removeAll();
  firstSteps.removeAll();
  distances.reserve(cells);
  firstSteps.reserve(cells);
  for (std::int32_t i = 0; i < cells; ++i) {
    distances.add(kNoRoute);
    firstSteps.add(-1);
  }
  // The diagonal at v + v * N is each vertex's route to itself, so it is the only cell that starts
  // as a real route.
  for (std::int32_t v = 0; v < N; ++v) distances[v + v * N] = 0.0f;
}

bool RouteFinder::AddEdge(std::int32_t id, std::int32_t from, std::int32_t to, float weight) {
  if (from < 0 || from >= N || to < 0 || to >= N) return false;
  const std::int32_t at = from + to * N;
  // Written so that a NaN weight also replaces.
  if (firstSteps[at] == -1 || !(weight >= distances[at])) {
    distances[at] = weight;
    firstSteps[at] = id;
  }
  return true;
}

void RouteFinder::GetRouteMatrix() {
  for (std::int32_t i = 0; i < N; ++i) {
    for (std::int32_t j = 0; j < N; ++j) {
      for (std::int32_t k = 0; k < N; ++k) {
        // The intermediate vertex i is the outermost loop. For N = 3, if 0 to 1 costs 1 and 1 to 2
        // costs 2, then x = 3 replaces the 99 at 0 + 2 * 3. Its first step becomes the one stored
        // at 0 + 1 * 3, which is the edge leaving vertex 0.
        const float x = distances[k + i * N] + distances[i + j * N];
        if (distances[k + j * N] > x) {
          distances[k + j * N] = x;
          if (x < kNoRoute) firstSteps[k + j * N] = firstSteps[k + i * N];
        }
      }
    }
  }
}

std::int32_t RouteFinder::FirstStep(std::int32_t from, std::int32_t to) const {
  if (from < 0 || from >= N || to < 0 || to >= N) return -1;
  return firstSteps[from + to * N];
}

float RouteFinder::Distance(std::int32_t from, std::int32_t to) const {
  if (from < 0 || from >= N || to < 0 || to >= N) return kNoRoute;
  return distances[from + to * N];
}
