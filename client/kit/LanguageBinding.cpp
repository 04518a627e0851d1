#include "client/kit/LanguageBinding.h"

#include "client/services/I18n.h"
#include "platform/SceneTree.h"
#include "platform/Theme.h"

namespace vh::client {

LanguageBinding::LanguageBinding(const I18n& i18n)
    : replaced_(ui::Theme::set_translator([&i18n](const std::string& s) { return i18n.t(s); })) {}

LanguageBinding::~LanguageBinding() { ui::Theme::set_translator(std::move(replaced_)); }

bool change_language(I18n& i18n, ui::SceneTree* tree, const std::string& locale, bool remember) {
  if (!i18n.apply(locale, remember)) return false;
  if (tree) tree->notify(ui::Notice::LanguageChanged);
  return true;
}

}  // namespace vh::client
