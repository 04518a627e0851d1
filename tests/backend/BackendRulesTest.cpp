// The credential rules and the hashing of the backend, in this process.

#include <gtest/gtest.h>

#include <string>

#include "backend/Crypto.h"
#include "core/Credentials.h"

namespace vh {
namespace {

using namespace vh::backend;

// Calls the credential validators and the crypto helpers directly and compares them with fixed
// answers. The first test judges each text of a table twice, as an e-mail and as a pseudo; the
// second hashes only once crypto_init() has succeeded.
TEST(BackendCredentials, RulesTable) {
  struct Case {
    const char* text;
    bool email, pseudo;
  };
  const Case cases[] = {
      {"a@b.c", true, false},        {" a@b.c ", true, false},   {"a@bc", false, false},
      {"@b.c", false, false},        {"a@b.c@", false, false},   {"a b@c.d", false, false},
      {"abc", false, true},          {"ab", false, false},       {"  Élodie_42  ", false, true},
      {"名前です", false, true},     {"a-b_c", false, true},     {"a.b.c", false, false},
      {"x234567890123456789012345", false, false},  // 25 characters
  };
  for (const Case& c : cases) {
    EXPECT_EQ(valid_email(c.text), c.email) << c.text;
    EXPECT_EQ(valid_pseudo(c.text), c.pseudo) << c.text;
  }
  EXPECT_TRUE(valid_password("12345678"));
  EXPECT_FALSE(valid_password("1234567"));
  EXPECT_TRUE(valid_password("éééééééé")) << "counted in characters, not bytes";
  EXPECT_FALSE(valid_password(std::string(300, 'x')));
  EXPECT_EQ(normal_email("  Bob@Example.ORG "), "bob@example.org");
}

TEST(BackendCrypto, HashesAndPasswords) {
  ASSERT_TRUE(crypto_init());
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const std::string h = hash_password("correct horse");
  // rfind() with position 0 tests the prefix only: 0 when the hash starts with it, npos otherwise.
  EXPECT_EQ(h.rfind("$argon2id$", 0), 0u) << h;
  EXPECT_TRUE(password_matches("correct horse", h));
  EXPECT_FALSE(password_matches("correct horsE", h));
  EXPECT_NE(random_hex(32), random_hex(32));
  // The argument counts bytes, and each byte makes two hex digits: 32 give 64.
  EXPECT_EQ(random_hex(32).size(), 64u);
}

}  // namespace
}  // namespace vh
