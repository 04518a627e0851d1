#pragma once
// How the backend compares identities: pseudos and e-mail addresses are
// normalised (NFKC) and case-folded with ICU, so "élodie" and "ÉLODIE", or
// "Ａｄｍｉｎ" in full width and "Admin", are one identity; a pseudo is also
// reduced to its confusable skeleton (ICU's spoof checker), so that
// "Аdmin" with a Cyrillic А cannot stand beside "Admin". Addresses with
// control or invisible characters, or with an empty label in the domain,
// are refused.

#include <string>

namespace vh::backend {

/// The text in NFKC form (full-width letters become plain ones; case is
/// kept): how a pseudo is stored and shown. Invalid UTF-8 comes back as it
/// was (the pseudo rules refuse it).
std::string nfkc(const std::string& text);
/// NFKC with full case folding: the form in which two identities are equal.
std::string fold_identity(const std::string& text);
/// The confusable skeleton of a pseudo's folded form: two pseudos with the
/// same skeleton look alike. Empty for invalid UTF-8.
std::string pseudo_skeleton(const std::string& pseudo);

/// The e-mail address as stored and compared: white space trimmed, NFKC,
/// case folded.
std::string identity_email(const std::string& email);
/// Whether a (normalised) address has no control, format, unassigned or
/// private-use character and no empty label in its domain ("a@.c",
/// "a@b..c" and "a@b.c." are refused). The shape rules (one '@', a dot in
/// the domain) are `valid_email`'s.
bool email_is_clean(const std::string& email);

}  // namespace vh::backend
