#pragma once
// Replacing a user's file safely: the text goes whole into a temporary file
// beside it (created with the given permissions), which is then renamed
// over the old one, so a crash never leaves half a file.

#include <string>
#include <sys/types.h>

namespace vh {

/// Writes `text` to `path` that way, creating missing folders; false when
/// it could not be written (the old file is then untouched).
bool write_file_atomically(const std::string& path, const std::string& text, mode_t mode);

}  // namespace vh
