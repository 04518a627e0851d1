// The sound generator: synthesises the client's effects and its two music
// tracks and encodes them as Ogg Vorbis (libvorbisenc) under
// <out>/audio/sfx and <out>/audio/music. Everything comes from fixed
// formulas and a fixed-seed noise source, so every build makes the same
// sounds.
//
// Usage: sound_gen <out folder>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "core/CliArgs.h"
#include "tools/OggWriter.h"

namespace {

namespace fs = std::filesystem;
constexpr int RATE = 44100;
constexpr double TAU = 6.283185307179586;

/// A fixed-seed noise source (xorshift), so the output never varies.
struct Noise {
  uint32_t s = 0x9E3779B9u;
  double next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return (s / 4294967295.0) * 2.0 - 1.0;
  }
};

using Samples = std::vector<float>;

/// Attack-decay envelope: linear rise over `a` seconds, exponential fall.
double env(double t, double a, double decay) { return t < a ? t / a : std::exp(-(t - a) * decay); }

/// A tone whose frequency glides from f0 to f1, with a few harmonics.
Samples tone(double seconds, double f0, double f1, double a, double decay, double bright = 0.3, double gain = 0.6) {
  Samples out(static_cast<size_t>(seconds * RATE));
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / RATE;
    const double f = f0 + (f1 - f0) * (t / seconds);
    phase += TAU * f / RATE;
    const double v = std::sin(phase) + bright * std::sin(2 * phase) + bright * 0.5 * std::sin(3 * phase);
    out[i] = static_cast<float>(gain * env(t, a, decay) * v / (1 + 1.5 * bright));
  }
  return out;
}

/// Noise through a one-pole low-pass, shaped by the envelope.
Samples noise(double seconds, double cutoff, double a, double decay, double gain, uint32_t seed) {
  Samples out(static_cast<size_t>(seconds * RATE));
  Noise n;
  n.s ^= seed;
  const double k = 1 - std::exp(-TAU * cutoff / RATE);
  double y = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / RATE;
    y += k * (n.next() - y);
    out[i] = static_cast<float>(gain * env(t, a, decay) * y);
  }
  return out;
}

/// `b` added into `a` from `at` seconds on.
Samples& mix(Samples& a, const Samples& b, double at = 0.0, double gain = 1.0) {
  const size_t start = static_cast<size_t>(at * RATE);
  if (a.size() < start + b.size()) a.resize(start + b.size(), 0.0f);
  for (size_t i = 0; i < b.size(); ++i) a[start + i] += static_cast<float>(gain * b[i]);
  return a;
}

/// Two sounds played together from the start.
Samples added(Samples a, const Samples& b) { return std::move(mix(a, b)); }

/// Notes one after another (frequency, start, length).
Samples arpeggio(const std::vector<std::array<double, 3>>& notes, double bright, double decay) {
  Samples out;
  for (const auto& n : notes) mix(out, tone(n[2], n[0], n[0], 0.01, decay, bright, 0.45), n[1]);
  return out;
}

double midi(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

/// A loop of chords with a bass and a light beat: `bars` bars of four beats.
Samples music(const std::vector<std::vector<int>>& chords, double bpm, double beat_gain, uint32_t seed) {
  const double beat = 60.0 / bpm;
  Samples out;
  double t = 0;
  for (const auto& chord : chords) {
    for (int b = 0; b < 4; ++b) {
      for (size_t k = 0; k < chord.size(); ++k)
        mix(out, tone(beat * 1.1, midi(chord[k] + 12), midi(chord[k] + 12), 0.02, 2.5, 0.2, 0.12), t + b * beat);
      mix(out, tone(beat * 0.9, midi(chord[0] - 12), midi(chord[0] - 12), 0.01, 3.0, 0.5, 0.3), t + b * beat);
      mix(out, noise(0.08, 5000, 0.002, 60, beat_gain, seed + static_cast<uint32_t>(b)), t + b * beat);
    }
    t += 4 * beat;
  }
  out.resize(static_cast<size_t>(t * RATE), 0.0f);
  return out;
}

struct Sound {
  std::string path;  // under audio/
  std::function<Samples()> make;
};

std::vector<Sound> sounds() {
  return {
      {"sfx/ui_click", [] { return added((tone(0.06, 1800, 1200, 0.002, 70, 0.1, 0.5)), noise(0.02, 8000, 0.001, 200, 0.2, 1)); }},
      {"sfx/match_start", [] { return arpeggio({{midi(60), 0, 0.3}, {midi(64), 0.15, 0.3}, {midi(67), 0.3, 0.3}, {midi(72), 0.45, 0.7}}, 0.5, 4); }},
      {"sfx/victory", [] { return arpeggio({{midi(67), 0, 0.25}, {midi(72), 0.2, 0.25}, {midi(76), 0.4, 0.25}, {midi(79), 0.6, 1.2}, {midi(84), 0.6, 1.2}}, 0.5, 2.5); }},
      {"sfx/defeat", [] { return arpeggio({{midi(67), 0, 0.4}, {midi(63), 0.35, 0.4}, {midi(60), 0.7, 0.4}, {midi(55), 1.05, 1.2}}, 0.3, 2); }},
      {"sfx/error", [] { return added((tone(0.25, 220, 180, 0.005, 10, 0.8, 0.5)), tone(0.25, 233, 190, 0.005, 10, 0.8, 0.3)); }},
      {"sfx/create", [] { return arpeggio({{midi(72), 0, 0.15}, {midi(79), 0.08, 0.25}}, 0.3, 10); }},
      {"sfx/build", [] { return added((noise(0.18, 1500, 0.002, 25, 0.7, 2)), tone(0.15, 160, 110, 0.002, 30, 0.6, 0.5)); }},
      {"sfx/upgrade", [] { return arpeggio({{midi(72), 0, 0.2}, {midi(76), 0.08, 0.2}, {midi(79), 0.16, 0.2}, {midi(84), 0.24, 0.5}}, 0.2, 6); }},
      {"sfx/march_0", [] { Samples s; for (int i = 0; i < 4; ++i) mix(s, noise(0.09, 900, 0.003, 40, 0.6, 10 + i), i * 0.16); return s; }},
      {"sfx/march_1", [] { Samples s; for (int i = 0; i < 4; ++i) mix(s, noise(0.09, 700, 0.003, 40, 0.6, 20 + i), i * 0.18); return s; }},
      {"sfx/arrive", [] { return added((tone(0.35, 330, 440, 0.01, 8, 0.4, 0.4)), noise(0.1, 1200, 0.003, 30, 0.3, 3)); }},
      {"sfx/battle_0", [] { Samples s = noise(0.12, 6000, 0.001, 35, 0.6, 4); return mix(s, tone(0.3, 2400, 1900, 0.001, 18, 0.9, 0.25), 0.01); }},
      {"sfx/battle_1", [] { Samples s = noise(0.1, 5000, 0.001, 40, 0.6, 5); return mix(s, tone(0.25, 2100, 1700, 0.001, 20, 0.9, 0.25), 0.02); }},
      {"sfx/death", [] { return added((tone(0.4, 300, 120, 0.005, 7, 0.5, 0.45)), noise(0.2, 800, 0.005, 15, 0.3, 6)); }},
      {"sfx/capture", [] { return arpeggio({{midi(67), 0, 0.2}, {midi(71), 0.12, 0.2}, {midi(74), 0.24, 0.6}}, 0.6, 4); }},
      {"sfx/camp_lost", [] { return arpeggio({{midi(64), 0, 0.25}, {midi(60), 0.18, 0.25}, {midi(56), 0.36, 0.6}}, 0.6, 4); }},
      {"sfx/castle_fall", [] { Samples s = noise(1.4, 400, 0.01, 2.5, 0.9, 7); return mix(s, tone(1.2, 90, 45, 0.01, 2.5, 0.7, 0.5)); }},
      {"sfx/king_dead", [] { return arpeggio({{midi(60), 0, 0.5}, {midi(59), 0.4, 0.5}, {midi(55), 0.8, 0.5}, {midi(48), 1.2, 1.2}}, 0.7, 1.8); }},
      {"sfx/cast_melee", [] { Samples s = noise(0.3, 3000, 0.002, 12, 0.5, 8); return mix(s, tone(0.3, 600, 200, 0.002, 10, 0.6, 0.4)); }},
      {"sfx/cast_ranged", [] { return added((tone(0.35, 900, 1800, 0.005, 9, 0.3, 0.4)), noise(0.3, 7000, 0.01, 10, 0.2, 9)); }},
      {"sfx/cast_tank", [] { return added((tone(0.5, 140, 160, 0.01, 5, 0.8, 0.6)), noise(0.25, 500, 0.005, 10, 0.4, 10)); }},
      {"sfx/hero_down", [] { return tone(0.8, 440, 110, 0.01, 3.5, 0.5, 0.5); }},
      {"sfx/hero_up", [] { return tone(0.6, 220, 660, 0.01, 3.5, 0.4, 0.45); }},
      {"sfx/dragon_strike", [] { Samples s = noise(0.9, 1200, 0.005, 4, 0.9, 11); return mix(s, tone(0.8, 120, 60, 0.005, 4, 0.9, 0.5)); }},
      {"sfx/dragon_dead", [] { Samples s = tone(1.5, 200, 50, 0.02, 1.8, 0.9, 0.5); return mix(s, noise(1.2, 600, 0.02, 2.5, 0.5, 12)); }},
      {"music/menu", [] { return music({{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}}, 96, 0.05, 100); }},
      {"music/battle", [] { return music({{57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {52, 55, 59}}, 132, 0.12, 200); }},
  };
}

}  // namespace

int main(int argc, char** argv) {
  const char* usage = "sound_gen <out folder>";
  const std::vector<std::string> args = vh::CliArgs::args_of(argc, argv);
  if (vh::CliArgs::answer_help({}, args, usage,
                               "Synthesises every sound effect and music track as Ogg Vorbis under <out folder>/audio."))
    return 0;
  std::string error;
  std::vector<std::string> folders;
  vh::CliArgs::parse_strict({}, args, error, folders);
  if (!error.empty()) {
    std::cerr << "sound_gen: " << error << "\n";
    return 2;
  }
  if (folders.size() != 1) {
    std::cerr << "usage: " << usage << "   (--help for help)\n";
    return 2;
  }
  const fs::path audio = fs::path(folders[0]) / "audio";
  std::error_code ec;
  fs::create_directories(audio / "sfx", ec);
  fs::create_directories(audio / "music", ec);
  int written = 0, serial = 1;
  for (const Sound& s : sounds()) {
    const std::string path = (audio / (s.path + ".ogg")).string();
    if (!vh::tools::write_ogg_vorbis(path, s.make(), 1, RATE, 0.3f, serial++)) {
      std::cerr << "sound_gen: cannot write " << path << "\n";
      return 1;
    }
    ++written;
  }
  std::cout << "[assets] " << written << " sounds in " << audio.string() << "\n";
  return 0;
}
