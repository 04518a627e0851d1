/*
 * Wraps OpenSSL for SHA-256 and libsodium for random bytes, comparison and password hashing.
 * Digests and random bytes share one hexadecimal writer, and crypto_init must succeed before the
 * libsodium functions are used.
 */
#include "backend/Crypto.h"

#include <openssl/evp.h>
#include <sodium.h>

namespace vh::backend {

// sodium_init returns 1 when already initialised, so repeated calls also count as success.
bool crypto_init() { return sodium_init() >= 0; }

std::string sha256_raw(const std::string& bytes) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), out, &len, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<const char*>(out), len);
}

namespace {
std::string to_hex(const unsigned char* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  s.reserve(2 * n);
  for (size_t i = 0; i < n; ++i) {
    // High half first: byte 0x3a becomes "3a".
    s.push_back(digits[p[i] >> 4]);
    s.push_back(digits[p[i] & 15]);
  }
  return s;
}
}  // namespace

std::string sha256_hex(const std::string& bytes) {
  const std::string raw = sha256_raw(bytes);
  return to_hex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

std::string random_hex(size_t count) {
  std::string raw(count, '\0');
  randombytes_buf(raw.data(), raw.size());
  return to_hex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

bool same_secret(const std::string& a, const std::string& b) {
  // Unequal lengths return early, which reveals the length only; sodium_memcmp needs equal sizes.
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string hash_password(const std::string& password) {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
    return "";
  // The buffer is zero-terminated, so the returned string ends at the hash text.
  return out;
}

bool password_matches(const std::string& password, const std::string& hash) {
  // An empty hash is hash_password's failure value and must match no password.
  if (hash.empty()) return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}


}  // namespace vh::backend
