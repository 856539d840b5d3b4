// Our matrix products and FastRandom beside their plain counterparts: a
// naive loop over the same sixteen floats, and std::minstd_rand.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "jy/core/Matrix.h"
#include "jy/core/Random.h"

namespace {

// Each pass handles this many points, matrix pairs or draws, and SetItemsProcessed multiplies the
// iteration count by it, so every benchmark reports a rate per item rather than per pass.
constexpr int kCount = 1024;

// Hands loadRotateXyz a first argument of 0.1·i and the fixed 0.7 and -0.3, then overwrites
// elements 12 to 14, which the naive loops read as the translation; for i = 3 the first argument
// is 0.3 and the translation is (3, 2, -1).
Jy::Matrix_float sampleMatrix(int i) {
  Jy::Matrix_float m;
  Jy::loadRotateXyz(m, 0.1f * static_cast<float>(i), 0.7f, -0.3f);
  // Putting i into the translation makes each matrix in the matrix-product benchmarks differ in
  // translation as well as rotation.
  m.m[12] = static_cast<float>(i);
  m.m[13] = 2.0f;
  m.m[14] = -1.0f;
  return m;
}

// Point i is (0.5·i, 1 − i, 3); for example, i = 4 gives (2, −3, 3); all three matrix-vector
// benchmarks transform this same list with the same matrix, so their times are comparable.
std::vector<Jy::Point3_float> samplePoints() {
  std::vector<Jy::Point3_float> points;
  for (int i = 0; i < kCount; ++i)
    points.emplace_back(0.5f * static_cast<float>(i), 1.0f - static_cast<float>(i), 3.0f);
  return points;
}

// One transformPoint call per point, which is the per-call counterpart to the batch version below.
void MatrixVector_Jy(benchmark::State& state) {
  const Jy::Matrix_float m = sampleMatrix(3);
  const std::vector<Jy::Point3_float> points = samplePoints();
  std::vector<Jy::Point3_float> out(kCount);
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i)
      out[static_cast<size_t>(i)] = m.transformPoint(points[static_cast<size_t>(i)]);
    // Marking out's memory as used and clobbered keeps the compiler from dropping the stores, or
    // the whole loop, as dead work.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// The whole array goes through a single transformPoints call, so the per-call overhead is paid
// once per pass instead of 1024 times.
void MatrixVector_JyBatch(benchmark::State& state) {
  const Jy::Matrix_float m = sampleMatrix(3);
  const std::vector<Jy::Point3_float> points = samplePoints();
  std::vector<Jy::Point3_float> out(kCount);
  for (auto _ : state) {
    m.transformPoints(points.data(), out.data(), kCount);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// Computes r[j] = m[12+j] + Σk in[k]·m[4k+j] with no w term or divide; for j = 0 that is m12 +
// x·m0 + y·m4 + z·m8.
void MatrixVector_NaiveLoop(benchmark::State& state) {
  const Jy::Matrix_float m = sampleMatrix(3);
  const std::vector<Jy::Point3_float> points = samplePoints();
  std::vector<Jy::Point3_float> out(kCount);
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) {
      const float in[3] = {points[static_cast<size_t>(i)].x, points[static_cast<size_t>(i)].y,
                           points[static_cast<size_t>(i)].z};
      float r[3];
      for (int j = 0; j < 3; ++j) {
        r[j] = m.m[12 + j];
        for (int k = 0; k < 3; ++k) r[j] += in[k] * m.m[4 * k + j];
      }
      out[static_cast<size_t>(i)] = Jy::Point3_float(r[0], r[1], r[2]);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// Pair i multiplies sampleMatrix(i) with sampleMatrix(i + 7), so no two pairs are alike and no
// result can be reused across i.
void MatrixMatrix_Jy(benchmark::State& state) {
  std::vector<Jy::Matrix_float> a, b, out(kCount);
  for (int i = 0; i < kCount; ++i) a.push_back(sampleMatrix(i)), b.push_back(sampleMatrix(i + 7));
  for (auto _ : state) {
    for (size_t i = 0; i < kCount; ++i) Jy::multiply(&out[i], &a[i], &b[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

// The build without the instruction, as on a processor that lacks it.
void MatrixMatrix_JyPortable(benchmark::State& state) {
  // The selection is set back to true afterwards, because benchmarks that run later in the same
  // process would otherwise keep the portable kernels.
  Jy::selectMathKernels(false);
  MatrixMatrix_Jy(state);
  Jy::selectMathKernels(true);
}

// Element (r, c) at flat index 4r + c is the sum over k of b's element 4r + k times a's element 4k
// + c, written as plain nested loops over 16 outputs of 4 terms each.
void MatrixMatrix_NaiveLoop(benchmark::State& state) {
  std::vector<Jy::Matrix_float> a, b, out(kCount);
  for (int i = 0; i < kCount; ++i) a.push_back(sampleMatrix(i)), b.push_back(sampleMatrix(i + 7));
  for (auto _ : state) {
    for (size_t i = 0; i < kCount; ++i) {
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
          float sum = 0.0f;
          for (int k = 0; k < 4; ++k) sum += b[i].m[4 * r + k] * a[i].m[4 * k + c];
          out[i].m[4 * r + c] = sum;
        }
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void Random_FastRandomStep(benchmark::State& state) {
  Jy::FastRandom r(1);
  for (auto _ : state) {
    // The unsigned sum wraps harmlessly on overflow, and passing it to DoNotOptimize keeps all
    // 1024 draws from being optimised away.
    std::uint32_t sum = 0;
    for (int i = 0; i < kCount; ++i) sum += r.step();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void Random_MinstdRandStep(benchmark::State& state) {
  std::minstd_rand r(1);
  for (auto _ : state) {
    std::uint32_t sum = 0;
    // std::minstd_rand yields values below 2^31 − 1, so the cast to uint32 keeps them unchanged.
    for (int i = 0; i < kCount; ++i) sum += static_cast<std::uint32_t>(r());
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void Random_FastRandomRange(benchmark::State& state) {
  Jy::FastRandom r(1);
  for (auto _ : state) {
    std::int32_t sum = 0;
    for (int i = 0; i < kCount; ++i) sum += r.getS32(0, 99);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

void Random_MinstdRandRange(benchmark::State& state) {
  std::minstd_rand r(1);
  // The distribution is built once outside the timed loop, so only drawing and range mapping are
  // measured; its bounds are inclusive, so 1024 draws sum to at most 101,376 and fit an int32.
  std::uniform_int_distribution<std::int32_t> range(0, 99);
  for (auto _ : state) {
    std::int32_t sum = 0;
    for (int i = 0; i < kCount; ++i) sum += range(r);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}

}  // namespace

BENCHMARK(MatrixVector_Jy);
BENCHMARK(MatrixVector_JyBatch);
BENCHMARK(MatrixVector_NaiveLoop);
BENCHMARK(MatrixMatrix_Jy);
BENCHMARK(MatrixMatrix_JyPortable);
BENCHMARK(MatrixMatrix_NaiveLoop);
BENCHMARK(Random_FastRandomStep);
BENCHMARK(Random_MinstdRandStep);
BENCHMARK(Random_FastRandomRange);
BENCHMARK(Random_MinstdRandRange);
