#pragma once
// Ties the translation service to the controls: the platform's controls
// translate their fixed texts through I18n, and every change of language
// tells the scene tree so that they relabel themselves at once.

namespace vh::ui {
class SceneTree;
}

namespace vh::client {

/// The binding of one scene tree to I18n; undone when destroyed.
class LanguageBinding {
 public:
  explicit LanguageBinding(ui::SceneTree& tree);
  ~LanguageBinding();
  LanguageBinding(const LanguageBinding&) = delete;
  LanguageBinding& operator=(const LanguageBinding&) = delete;

 private:
  int listener_;
};

}  // namespace vh::client
