// King portraits and banners: one picture composed from its layers with
// nothing cached but the decoded piece pictures (the cache holds one entry
// and the benchmark alternates two kings, so every call composes), and the
// same call answered from the cache, from each kind of king source.
#include <benchmark/benchmark.h>

#include <cmath>

#include "client/cosmetics/KingAvatar.h"
#include "client/cosmetics/StandardBanner.h"
#include "core/ProgramPaths.h"

using namespace vh;
using namespace vh::client;
using vh::ui::Image;

namespace {

const Value KINGS[2] = {Value("king_dread"), Value("king_noble")};

/// The packaged piece pictures, decoded once for every benchmark.
CosmeticArt& art() {
  static CosmeticArt a;
  return a;
}
/// The packaged catalogues.
const std::string KING_FILE = packaged_data_dir() + "/" + KingModel::FILE_NAME;
const std::string STANDARD_FILE = packaged_data_dir() + "/" + StandardModel::FILE_NAME;

void BM_HeadUncached(benchmark::State& state) {
  const int px = int(state.range(0));
  KingAvatar kings(art(), KING_FILE);
  kings.set_cache_bound(1);
  for (auto _ : state)
    for (const Value& k : KINGS) benchmark::DoNotOptimize(kings.head_of(k, px));
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_HeadUncached)->Arg(192)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_BodyUncached(benchmark::State& state) {
  const int h = int(state.range(0));
  KingAvatar kings(art(), KING_FILE);
  const Value configs[2] = {kings.preset("king_dread"), kings.preset("king_noble")};
  kings.set_cache_bound(1);
  for (auto _ : state)
    for (const Value& c : configs) benchmark::DoNotOptimize(kings.body_texture(c, h));
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_BodyUncached)->Arg(300)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_BannerUncached(benchmark::State& state) {
  const Value banners[2] = {Value("flag_2~vert~pole_3~emblem_lion"), Value("flag_4~or~pole_2~emblem_skull")};
  StandardBanner pictures(art(), STANDARD_FILE);
  pictures.set_cache_bound(1);
  for (auto _ : state)
    for (const Value& b : banners) benchmark::DoNotOptimize(pictures.texture_of(b));
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_BannerUncached)->Unit(benchmark::kMillisecond);

/// The Lanczos resize alone: a natural-size head to its 192-pixel avatar.
void BM_HeadResize(benchmark::State& state) {
  KingAvatar kings(art(), KING_FILE);
  const Image head = kings.head_texture(Value("king_dread"), 0)->image();
  const double f = 192.0 / std::max(head.width(), head.height());
  const int w = int(std::lround(head.width() * f)), h = int(std::lround(head.height() * f));
  for (auto _ : state) benchmark::DoNotOptimize(head.scaled(w, h));
  state.SetLabel(std::to_string(head.width()) + "x" + std::to_string(head.height()) + " to " + std::to_string(w) +
                 "x" + std::to_string(h));
}
BENCHMARK(BM_HeadResize)->Unit(benchmark::kMillisecond);

/// A cached head from a preset id (0), its packed text (1) or its dictionary (2).
void BM_HeadCached(benchmark::State& state) {
  KingAvatar kings(art(), KING_FILE);
  const Value preset = kings.preset("king_dread");
  const Value sources[3] = {Value("king_dread"), Value(kings.pack(preset)), preset};
  const Value& source = sources[state.range(0)];
  benchmark::DoNotOptimize(kings.head_of(source));
  for (auto _ : state) benchmark::DoNotOptimize(kings.head_of(source));
}
BENCHMARK(BM_HeadCached)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kNanosecond);

void BM_BannerCached(benchmark::State& state) {
  const Value source("flag_2~vert~pole_3~emblem_lion");
  StandardBanner pictures(art(), STANDARD_FILE);
  benchmark::DoNotOptimize(pictures.texture_of(source));
  for (auto _ : state) benchmark::DoNotOptimize(pictures.texture_of(source));
}
BENCHMARK(BM_BannerCached)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
