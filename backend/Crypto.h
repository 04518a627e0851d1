#pragma once
// The backend's few cryptographic needs: SHA-256 (tokens are stored only as
// their hash, proof-of-work answers are checked with it), random tokens, and
// Argon2id password hashes.

#include <cstdint>
#include <string>

namespace vh::backend {

/// Initialises the libraries once; false when the random source is unusable.
bool crypto_init();

/// SHA-256 of the bytes, as 32 raw bytes.
std::string sha256_raw(const std::string& bytes);
/// SHA-256 of the bytes, as 64 lower-case hexadecimal digits.
std::string sha256_hex(const std::string& bytes);
/// `count` random bytes written as 2 * count lower-case hexadecimal digits.
std::string random_hex(size_t count);
/// Compares two texts in time that depends only on their lengths.
bool same_secret(const std::string& a, const std::string& b);

/// An Argon2id hash string of the password (salt and limits included);
/// empty when hashing failed (out of memory).
std::string hash_password(const std::string& password);
/// Whether the password matches a hash made by `hash_password`.
bool password_matches(const std::string& password, const std::string& hash);

}  // namespace vh::backend
