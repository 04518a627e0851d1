#pragma once
// The match's art: what the map view and the sprite bank draw. Map art goes
// to <out>/map (a background per map file, the overlay, castles and camps in
// both team colours, the buildings, the tower ruin, the lair's two layers and
// the dragon), the walk sheets with their descriptions to <out>/units/<type>,
// and the few interface pictures of the map and its HUD (site marker, the
// king, hammer and dragon icons, the overhead capsule and its button, the
// unit minis, the camp panel's building icons) to <out>/ui.
// Every picture depends only on this code and the map files: each run writes
// the same bytes.

#include <filesystem>

namespace vh::art {

/// Draws everything above; the map backgrounds come from every "*.json" of
/// `maps_dir`. Prints one progress line per family; false (with the reason
/// on the error stream) when a map cannot be read or a file not written.
bool draw_match_art(const std::filesystem::path& out, const std::filesystem::path& maps_dir);

}  // namespace vh::art
