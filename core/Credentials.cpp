/*
 * Decodes account texts as UTF-8 into code points with ICU, so that character counts and classes
 * hold for any script. An e-mail and a pseudo are trimmed before they are judged, a password is
 * judged as typed. The checks answer yes or no and hand no trimmed text back; normal_email gives
 * the form to store.
 */
#include "core/Credentials.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <vector>

namespace vh {

namespace {

/// The code points of UTF-8 text; false when it is not valid UTF-8.
bool code_points(const std::string& text, std::vector<UChar32>& out) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t n = static_cast<int32_t>(text.size());
  // U8_NEXT itself moves i past each sequence and sets c negative on ill-formed bytes.
  for (int32_t i = 0; i < n;) {
    UChar32 c;
    U8_NEXT(s, i, n, c);
    if (c < 0) return false;
    out.push_back(c);
  }
  return true;
}

}  // namespace

std::string trim_spaces(const std::string& text) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t n = static_cast<int32_t>(text.size());
  int32_t begin = 0;
  while (begin < n) {
    int32_t i = begin;
    UChar32 c;
    U8_NEXT(s, i, n, c);
    // An ill-formed byte ends the trimming and stays in the text, so the code_points check of the
    // callers still refuses it.
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    begin = i;
  }
  int32_t end = n;
  while (end > begin) {
    int32_t i = end;
    UChar32 c;
    U8_PREV(s, begin, i, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = i;
  }
  return text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

bool valid_email(const std::string& email) {
  const std::string e = trim_spaces(email);
  // These limits count bytes: "é@" has 3 and passes here, then fails below because its '@' is
  // last.
  if (e.size() < 3 || e.size() > 254) return false;
  std::vector<UChar32> cps;
  if (!code_points(e, cps)) return false;
  size_t at = std::string::npos;
  for (size_t i = 0; i < cps.size(); ++i) {
    if (u_isUWhiteSpace(cps[i])) return false;
    if (cps[i] == '@') {
      if (at != std::string::npos) return false;
      at = i;
    }
  }
  if (at == std::string::npos || at == 0 || at + 1 == cps.size()) return false;
  for (size_t i = at + 1; i < cps.size(); ++i)
    if (cps[i] == '.') return true;
  return false;
}

bool valid_password(const std::string& password) {
  if (password.size() > 256) return false;
  std::vector<UChar32> cps;
  return code_points(password, cps) && cps.size() >= static_cast<size_t>(PASSWORD_MIN_CHARS);
}

bool valid_pseudo(const std::string& pseudo) {
  std::vector<UChar32> cps;
  if (!code_points(trim_spaces(pseudo), cps)) return false;
  if (cps.size() < 3 || cps.size() > 24) return false;
  for (UChar32 c : cps) {
    if (c == '_' || c == '-') continue;
    // Combining marks are neither letters nor numbers: a precomposed "é" passes, "e" followed by
    // U+0301 does not.
    const int32_t mask = U_GET_GC_MASK(c);
    if (!(mask & (U_GC_L_MASK | U_GC_N_MASK))) return false;
  }
  return true;
}

std::string normal_email(const std::string& email) {
  std::string e = trim_spaces(email);
  // Bytes of multi-byte characters lie outside A to Z, so "É" stays as it is.
  for (char& c : e)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return e;
}

}  // namespace vh
