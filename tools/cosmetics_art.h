#pragma once
// The cosmetic pieces of the king and banner catalogues, drawn by asset_gen.

#include <filesystem>

namespace vh::tools {

/// Draws every layer picture and thumbnail that the catalogues in `data`
/// name, and the ready-made kings' portraits, under `assets`. Returns the
/// number of pictures written, or -1 after printing what went wrong.
int draw_cosmetics(const std::filesystem::path& assets, const std::filesystem::path& data);

}  // namespace vh::tools
