#include "backend/Identity.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/uspoof.h>
#include <unicode/utf8.h>

#include <memory>

#include "core/Credentials.h"

namespace vh::backend {

namespace {

bool is_utf8(const std::string& text) {
  // A dry run of the conversion: it fails on the first invalid sequence.
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
}

std::string normalize_with(const icu::Normalizer2* norm, const std::string& text) {
  if (!norm || !is_utf8(text)) return text;
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString in = icu::UnicodeString::fromUTF8(text);
  const icu::UnicodeString out = norm->normalize(in, status);
  if (U_FAILURE(status)) return text;
  std::string result;
  out.toUTF8String(result);
  return result;
}

struct SpoofCloser {
  void operator()(USpoofChecker* sc) const { uspoof_close(sc); }
};

/// One spoof checker per thread (a checker is not to be shared between
/// threads while in use).
USpoofChecker* spoof_checker() {
  thread_local std::unique_ptr<USpoofChecker, SpoofCloser> checker = [] {
    UErrorCode status = U_ZERO_ERROR;
    USpoofChecker* sc = uspoof_open(&status);
    if (U_FAILURE(status)) return std::unique_ptr<USpoofChecker, SpoofCloser>();
    return std::unique_ptr<USpoofChecker, SpoofCloser>(sc);
  }();
  return checker.get();
}

}  // namespace

std::string nfkc(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* norm = icu::Normalizer2::getNFKCInstance(status);
  return normalize_with(U_SUCCESS(status) ? norm : nullptr, text);
}

std::string fold_identity(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* norm = icu::Normalizer2::getNFKCCasefoldInstance(status);
  return normalize_with(U_SUCCESS(status) ? norm : nullptr, text);
}

namespace {

/// ICU's confusable skeleton of valid UTF-8 text; the text itself when the
/// checker cannot be had.
std::string skeleton_of(const std::string& text) {
  USpoofChecker* sc = spoof_checker();
  if (!sc) return text;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t n = static_cast<int32_t>(text.size());
  std::string out(static_cast<size_t>(n) * 4 + 16, '\0');
  int32_t len = uspoof_getSkeletonUTF8(sc, 0, text.data(), n, out.data(), static_cast<int32_t>(out.size()), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    out.assign(static_cast<size_t>(len) + 1, '\0');
    len = uspoof_getSkeletonUTF8(sc, 0, text.data(), n, out.data(), static_cast<int32_t>(out.size()), &status);
  }
  if (U_FAILURE(status)) return text;
  out.resize(static_cast<size_t>(len));
  return out;
}

}  // namespace

std::string pseudo_skeleton(const std::string& pseudo) {
  // The look-alike classes are taken on the letters as typed, before any
  // case folding: a capital I looks like a small l, but once folded it is
  // a small i, which does not. The skeleton is then folded (case left in
  // it must not tell two pseudos apart) and reduced once more, so that the
  // small letters' own look-alikes meet as well.
  const std::string typed = nfkc(trim_spaces(pseudo));
  if (!is_utf8(typed)) return "";
  return skeleton_of(fold_identity(skeleton_of(typed)));
}

std::string identity_email(const std::string& email) { return fold_identity(trim_spaces(email)); }

bool email_is_clean(const std::string& email) {
  const auto* s = reinterpret_cast<const uint8_t*>(email.data());
  const int32_t n = static_cast<int32_t>(email.size());
  int32_t at = -1;
  for (int32_t i = 0; i < n;) {
    const int32_t here = i;
    UChar32 c;
    U8_NEXT(s, i, n, c);
    if (c < 0) return false;
    const int32_t mask = U_GET_GC_MASK(c);
    if (mask & (U_GC_CC_MASK | U_GC_CF_MASK | U_GC_CO_MASK | U_GC_CS_MASK | U_GC_CN_MASK | U_GC_ZL_MASK |
                U_GC_ZP_MASK))
      return false;
    if (c == '@') at = here;
  }
  if (at < 0) return false;
  // Every label of the domain has at least one character.
  const std::string domain = email.substr(static_cast<size_t>(at) + 1);
  if (domain.empty() || domain.front() == '.' || domain.back() == '.') return false;
  return domain.find("..") == std::string::npos;
}

namespace {

/// Whether `keep` holds for every code point of the text; false at the
/// first invalid sequence.
template <class Keep>
bool every_code_point(const std::string& text, Keep keep) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t n = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < n;) {
    UChar32 c;
    U8_NEXT(s, i, n, c);
    if (c < 0 || !keep(c)) return false;
  }
  return true;
}

}  // namespace

bool has_control_characters(const std::string& text) {
  return !every_code_point(text, [](UChar32 c) { return c >= 0x20 && c != 0x7f && !(c >= 0x80 && c <= 0x9f); });
}

bool shows_nothing(const std::string& text) {
  return every_code_point(
      text, [](UChar32 c) { return u_isUWhiteSpace(c) || u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT); });
}

}  // namespace vh::backend
