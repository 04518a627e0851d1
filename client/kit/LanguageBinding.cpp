#include "client/kit/LanguageBinding.h"

#include "client/services/I18n.h"
#include "platform/SceneTree.h"
#include "platform/Theme.h"

namespace vh::client {

LanguageBinding::LanguageBinding() {
  ui::Theme::set_translator([](const std::string& s) { return I18n::t(s); });
}

LanguageBinding::~LanguageBinding() { ui::Theme::set_translator({}); }

bool change_language(ui::SceneTree* tree, const std::string& locale, bool remember) {
  if (!I18n::apply(locale, remember)) return false;
  if (tree) tree->notify(ui::Notice::LanguageChanged);
  return true;
}

}  // namespace vh::client
