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
/// The confusable skeleton of a pseudo, taken on its letters as typed and
/// then on their folded form, so that "AIice" (a capital I) meets "Alice":
/// two pseudos with the same skeleton look alike. Empty for invalid UTF-8.
std::string pseudo_skeleton(const std::string& pseudo);

/// The e-mail address as stored and compared: white space trimmed, NFKC,
/// case folded.
std::string identity_email(const std::string& email);
/// Whether a (normalised) address has no control, format, unassigned or
/// private-use character and no empty label in its domain ("a@.c",
/// "a@b..c" and "a@b.c." are refused). The shape rules (one '@', a dot in
/// the domain) are `valid_email`'s.
bool email_is_clean(const std::string& email);

/// Whether a line a player typed holds a control character: C0 (below
/// U+0020), DEL, or C1 (U+0080 to U+009F, a line break U+0085 among them).
/// Invalid UTF-8 counts as one.
bool has_control_characters(const std::string& text);
/// Whether the text shows nothing: only white space and characters that
/// are invisible by default (zero-width spaces and joiners, soft hyphens,
/// word joiners, variation selectors and the like).
bool shows_nothing(const std::string& text);

}  // namespace vh::backend
