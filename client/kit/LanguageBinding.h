#pragma once
// Ties a translation service to the controls: the platform's controls
// translate their fixed texts through the owner's I18n. A change of
// language reaches the controls in one way only, the scene tree's language
// notice, which `change_language` sends to every node in the tree (a node
// outside the tree gets nothing).

#include <functional>
#include <memory>
#include <string>

namespace vh::ui {
class SceneTree;
}

namespace vh::client {

class I18n;

/// The platform's translator bound to one I18n, which outlives the
/// binding. Destroyed, it puts back the translator it replaced when its own
/// is still the one installed; a copy of its translator kept anywhere
/// translates nothing from then on, so bindings may end in any order.
class LanguageBinding {
 public:
  explicit LanguageBinding(const I18n& i18n);
  ~LanguageBinding();
  LanguageBinding(const LanguageBinding&) = delete;
  LanguageBinding& operator=(const LanguageBinding&) = delete;

 private:
  std::shared_ptr<const I18n*> target_;
  std::function<std::string(const std::string&)> replaced_;
};

/// Switches the language of `i18n` and, when it switched, sends the
/// language notice through the tree (none: the language only). A locale not
/// offered is ignored (false).
bool change_language(I18n& i18n, ui::SceneTree* tree, const std::string& locale, bool remember);

}  // namespace vh::client
