#pragma once
// Ties the translation service to the controls: the platform's controls
// translate their fixed texts through I18n. A change of language reaches
// the controls in one way only, the scene tree's language notice, which
// `change_language` sends to every node in the tree (a node outside the
// tree gets nothing).

#include <string>

namespace vh::ui {
class SceneTree;
}

namespace vh::client {

/// The platform's translator bound to I18n; undone when destroyed.
class LanguageBinding {
 public:
  LanguageBinding();
  ~LanguageBinding();
  LanguageBinding(const LanguageBinding&) = delete;
  LanguageBinding& operator=(const LanguageBinding&) = delete;
};

/// Switches the language and, when it switched, sends the language notice
/// through the tree (none: the language only). A locale not offered is
/// ignored (false).
bool change_language(ui::SceneTree* tree, const std::string& locale, bool remember);

}  // namespace vh::client
