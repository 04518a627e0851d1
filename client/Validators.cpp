/*
 * Checks sign-up fields typed by the user and turns a failed check into a translated hint. UTF-8
 * input is first decoded to code points, so lengths count characters as Unicode sees them, not
 * bytes. The address and the pseudo are judged without their outer white space, the password
 * exactly as typed. Each hint is "" when the field is empty or passes its check, so an untouched
 * field shows no complaint.
 */
#include "client/Validators.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <vector>

#include "client/I18n.h"
#include "sim/TextFormat.h"

namespace vh::client {

namespace {

/// The code points of UTF-8 text (a malformed byte counts as one U+FFFD).
std::vector<UChar32> code_points(const std::string& text) {
  std::vector<UChar32> out;
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t n = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < n;) {
    UChar32 c;
    // U8_NEXT moves i past the whole sequence itself, which is why the loop header has no
    // increment; it gives a negative c for malformed bytes.
    U8_NEXT(s, i, n, c);
    out.push_back(c < 0 ? 0xFFFD : c);
  }
  return out;
}

std::vector<UChar32> trimmed(const std::string& text) {
  std::vector<UChar32> cps = code_points(text);
  size_t a = 0, b = cps.size();
  while (a < b && u_isUWhiteSpace(cps[a])) ++a;
  while (b > a && u_isUWhiteSpace(cps[b - 1])) --b;
  // Text made only of white space ends with a == b and gives an empty list.
  return std::vector<UChar32>(cps.begin() + static_cast<std::ptrdiff_t>(a), cps.begin() + static_cast<std::ptrdiff_t>(b));
}

bool blank(const std::string& text) { return text.empty(); }

}  // namespace

bool Validators::email_ok(const std::string& email) {
  const std::vector<UChar32> e = trimmed(email);
  if (e.size() < 3) return false;
  size_t at = e.size(), ats = 0;
  for (size_t i = 0; i < e.size(); ++i) {
    if (u_isUWhiteSpace(e[i]) || e[i] == ' ') return false;
    if (e[i] == '@') {
      ++ats;
      at = i;
    }
  }
  if (ats != 1 || at == 0 || at + 1 == e.size()) return false;
  for (size_t i = at + 1; i < e.size(); ++i)
    if (e[i] == '.') return true;
  return false;
}

bool Validators::password_ok(const std::string& password) {
  return code_points(password).size() >= static_cast<size_t>(PASSWORD_MIN);
}

bool Validators::pseudo_ok(const std::string& pseudo) {
  const std::vector<UChar32> p = trimmed(pseudo);
  if (p.size() < 3 || p.size() > 24) return false;
  for (UChar32 c : p) {
    if (c == '_' || c == '-') continue;
    // Letters and numbers of any script pass, but a combining mark is neither, so an "e" followed
    // by a separate accent is refused.
    if (!(U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK))) return false;
  }
  return true;
}

std::string Validators::email_hint(const std::string& email) {
  return blank(email) || email_ok(email) ? "" : I18n::t("E-mail invalide");
}

std::string Validators::password_hint(const std::string& password) {
  return blank(password) || password_ok(password) ? ""
                                                   : format_text(I18n::t("%d caractères minimum"), {int64_t{PASSWORD_MIN}});
}

std::string Validators::pseudo_hint(const std::string& pseudo) {
  return blank(pseudo) || pseudo_ok(pseudo) ? "" : I18n::t("3 à 24 lettres, chiffres, - ou _");
}

}  // namespace vh::client
