/*
 * Installs a translator that reaches its service through a shared cell, so that ending a binding
 * silences each copy of it at once.
 */
#include "client/kit/LanguageBinding.h"

#include "client/services/I18n.h"
#include "platform/SceneTree.h"
#include "platform/Theme.h"

namespace vh::client {

namespace {

/// The installed translation: the bound service's while its binding lives,
/// the source text itself afterwards.
struct Translator {
  // Shared by all copies of the translator; the cell holds null once the binding has ended.
  std::shared_ptr<const I18n*> target;
  std::string operator()(const std::string& s) const { return *target ? (*target)->t(s) : s; }
};

}  // namespace

LanguageBinding::LanguageBinding(const I18n& i18n)
    : target_(std::make_shared<const I18n*>(&i18n)), replaced_(ui::Theme::set_translator(Translator{target_})) {}

LanguageBinding::~LanguageBinding() {
  *target_ = nullptr;
  // Installing an empty translator is how the current one is obtained. It is ours only if it holds
  // the same cell; a later binding's translator is put back untouched.
  std::function<std::string(const std::string&)> current = ui::Theme::set_translator({});
  const Translator* mine = current.target<Translator>();
  ui::Theme::set_translator(mine && mine->target == target_ ? std::move(replaced_) : std::move(current));
}

bool change_language(I18n& i18n, ui::SceneTree* tree, const std::string& locale, bool remember) {
  if (!i18n.apply(locale, remember)) return false;
  if (tree) tree->notify(ui::Notice::LanguageChanged);
  return true;
}

}  // namespace vh::client
