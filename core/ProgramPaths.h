#pragma once
// Where a program finds its packaged files: the `data/` and `assets/`
// folders beside the `bin/` folder that holds its executable, so programs run
// from any working directory.

#include <string>

namespace vh {

/// Folder of the running executable (empty when it cannot be told).
std::string program_dir();
/// The packaged data folder: <program_dir>/../data, falling back to ./data.
std::string packaged_data_dir();
/// The packaged assets folder: <program_dir>/../assets, falling back to ./assets.
std::string packaged_assets_dir();

/// The per-user data folder: $XDG_DATA_HOME/vh, else ~/.local/share/vh
/// (created on first use by whoever writes there).
std::string user_data_dir();

/// Whether an id from outside (network, backend, command line) may become
/// part of a file name: one or more of A-Z, a-z, 0-9, '_' and '-'.
bool is_plain_id(const std::string& id);

}  // namespace vh
