// The proof of work a client solves before an account is created: hashes
// per second of the solver (the prefix's SHA-256 state is hashed once and
// copied for each nonce), and the time to solve a whole 18-bit challenge.

#include <benchmark/benchmark.h>

#include <string>

#include "client/services/PowSolver.h"

namespace {

using vh::client::PowSolver;

const std::string CHALLENGE = "9f3c2a17b4e85d60c1a7f2e9b3d4c5a6";

/// A fixed number of tries that find nothing (257 bits can never be met,
/// so 256 is asked: one try in 2^256 would stop early).
void BM_PowHashes(benchmark::State& state) {
  const int64_t tries = 1 << 16;
  int64_t from = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PowSolver::find(CHALLENGE, 256, tries, from));
    from += tries;
  }
  state.counters["hashes_per_s"] = benchmark::Counter(static_cast<double>(tries * state.iterations()),
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PowHashes)->Unit(benchmark::kMillisecond);

/// Whole 18-bit challenges, a different one each time.
void BM_PowSolve18Bits(benchmark::State& state) {
  int64_t n = 0, nonces = 0;
  for (auto _ : state) {
    const std::string challenge = CHALLENGE + std::to_string(n++);
    const std::string nonce = PowSolver::find(challenge, 18);
    nonces += std::stoll(nonce) + 1;
    benchmark::DoNotOptimize(nonce);
  }
  state.counters["tries_per_challenge"] = static_cast<double>(nonces) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PowSolve18Bits)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
