/*
 * Searches for a nonce by counting upwards and hashing each candidate with OpenSSL until the
 * digest starts with enough zero bits. meets checks a single nonce by the same rule, hashing the
 * whole text afresh.
 */
#include "client/services/PowSolver.h"

#include <openssl/evp.h>

#include <memory>

#include "core/Bits.h"

namespace vh::client {

namespace {
struct CtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_MD_CTX, CtxFree>;

/// Appends the decimal digits of n to buf; gives the count.
size_t write_decimal(uint64_t n, char* buf) {
  // A uint64_t has at most 20 digits, so 24 bytes are enough; no terminator is written. Digits
  // come out lowest first and are reversed below: 407 is collected as 7, 0, 4. The do loop makes 0
  // give one digit.
  char tmp[24];
  size_t len = 0;
  do {
    tmp[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  for (size_t i = 0; i < len; ++i) buf[i] = tmp[len - 1 - i];
  return len;
}
}  // namespace


std::string PowSolver::sha256(const std::string& bytes) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), out, &len, EVP_sha256(), nullptr);
  return std::string(reinterpret_cast<const char*>(out), len);
}

bool PowSolver::meets(const std::string& challenge, const std::string& nonce, int64_t bits) {
  if (bits <= 0) return true;
  if (bits > MAX_BITS) return false;
  return leading_zero_bits(sha256(challenge + ":" + nonce)) >= bits;
}

std::string PowSolver::find(const std::string& challenge, int64_t bits, int64_t limit, int64_t from) {
  if (bits <= 0) return "0";
  if (bits > MAX_BITS || limit <= 0 || from < 0) return "";
  // The prefix "<challenge>:" is hashed once; each try copies that state and
  // adds only the nonce's digits.
  Ctx prefix(EVP_MD_CTX_new()), work(EVP_MD_CTX_new());
  if (!prefix || !work) return "";
  EVP_DigestInit_ex(prefix.get(), EVP_sha256(), nullptr);
  EVP_DigestUpdate(prefix.get(), challenge.data(), challenge.size());
  EVP_DigestUpdate(prefix.get(), ":", 1);
  const int full_bytes = static_cast<int>(bits / 8);
  // For 20 bits, full_bytes is 2 and the mask is 0xF0: two zero bytes, then four zero bits in the
  // third. For a multiple of 8 the mask is 0 and goes unused.
  const unsigned char last_mask = static_cast<unsigned char>(0xFF << (8 - bits % 8));
  unsigned char digest[EVP_MAX_MD_SIZE];
  char digits[24];
  for (int64_t i = 0; i < limit; ++i) {
    const uint64_t n = static_cast<uint64_t>(from) + static_cast<uint64_t>(i);
    const size_t len = write_decimal(n, digits);
    // Finalising ends a context's use, so the work copy is finalised and the prefix stays ready
    // for the next try.
    EVP_MD_CTX_copy_ex(work.get(), prefix.get());
    EVP_DigestUpdate(work.get(), digits, len);
    unsigned int dlen = 0;
    EVP_DigestFinal_ex(work.get(), digest, &dlen);
    bool ok = true;
    for (int b = 0; b < full_bytes && ok; ++b) ok = digest[b] == 0;
    // The remainder test also keeps 256 bits from reading past the 32-byte digest.
    if (ok && bits % 8) ok = (digest[full_bytes] & last_mask) == 0;
    if (ok) return std::string(digits, len);
  }
  return "";
}

}  // namespace vh::client
