#include "client/kit/LanguageBinding.h"

#include "client/services/I18n.h"
#include "platform/SceneTree.h"
#include "platform/Theme.h"

namespace vh::client {

LanguageBinding::LanguageBinding(ui::SceneTree& tree) {
  ui::Theme::set_translator([](const std::string& s) { return I18n::t(s); });
  listener_ = I18n::add_listener([&tree] { tree.notify(ui::Notice::LanguageChanged); });
}

LanguageBinding::~LanguageBinding() {
  I18n::remove_listener(listener_);
  ui::Theme::set_translator({});
}

}  // namespace vh::client
