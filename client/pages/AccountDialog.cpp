/*
 * Builds a modal account panel and turns its buttons into actions for a listener, without signing
 * anyone in itself. The constructor picks one of two credential blocks: a native form, or two
 * buttons that drive the web overlay. Both are held in credentials_, but the form's own pointers
 * stay null in the web build, so the shared methods test them first. Results come back through
 * set_state(), which chooses between the credentials and the logout button, and set_status(),
 * which shows a message.
 */
#include "client/pages/AccountDialog.h"

#include "client/kit/DialogParts.h"
#include "client/services/I18n.h"
#include "client/kit/UiTheme.h"
#include "client/services/Validators.h"
#include "platform/ColorRect.h"
#include "platform/MarginContainer.h"
#include "platform/ScrollContainer.h"
#include "core/TextFormat.h"

namespace vh::client {

using namespace vh::ui;

namespace {

constexpr Color FIELD_BG{0.96f, 0.94f, 0.88f, 1};
constexpr Color FIELD_TEXT{0.12f, 0.1f, 0.08f, 1};
constexpr Color FOCUS_LINE{0.95f, 0.75f, 0.2f, 1};
constexpr Color HINT{1.0f, 0.62f, 0.5f, 1};
constexpr Color STATUS{1, 0.88f, 0.6f, 1};
constexpr Color LOGOUT_RED{0.55f, 0.1f, 0.08f, 1};

// Makes a centred label that wraps its text, for lines whose length depends on the translation or
// on a message.
std::unique_ptr<Label> wrapped(UiTheme& theme, const std::string& text, int size, Color color = kWhite,
                               const std::string& font = "plz") {
  auto l = theme.label(text, size, font, color, 3);
  l->set_autowrap(true);
  l->set_align(HAlign::Center, VAlign::Top);
  return l;
}

}  // namespace

AccountDialog::AccountDialog(ClientContext& ctx, WebAuth* web)
    : Control("AccountDialog"), theme_(*ctx.theme), i18n_(*ctx.i18n), web_(web) {
  set_anchors_preset(Preset::FullRect);
  set_mouse_filter(MouseFilter::Ignore);
  hide();
  // The dimming layer is added before the panel, and pressing it closes the dialog just as the
  // "Fermer" button does.
  auto* dim = add(DialogParts::dim_layer(0.55f));
  dim->pressed.connect([this] { close(); });

  auto* panel = add(DialogParts::panel(Color{0.11f, 0.19f, 0.5f, 0.98f}, 20));
  // Both horizontal anchors sit at the middle, so the offsets of -272 and +272 give a centred
  // panel 544 wide. Vertically it follows the parent's height, less 24 at each end.
  panel->set_anchors(0.5f, 0, 0.5f, 1);
  panel->set_offsets(-PANEL_W / 2, 24, PANEL_W / 2, -24);
  auto* margins = panel->make_child<MarginContainer>("Margins");
  margins->set_anchors_preset(Preset::FullRect);
  margins->set_margin_all(26);
  auto* scroll = margins->make_child<ScrollContainer>("Scroll");
  scroll->set_scroll_modes(false, true);
  auto* column = scroll->make_child<VBoxContainer>("Column");
  column->set_spacing(12);

  auto* title = column->add(theme_.label("COMPTE", 34, "lilita_one"));
  title->set_align(HAlign::Center, VAlign::Center);
  who_ = column->add(wrapped(theme_, "", 20, Color{0.85f, 0.92f, 1, 1}, "lilita_one"));
  // The who line is composed from a translated pattern and the pseudo.
  who_->set_auto_translate(false);
  who_->hide();
  // Exactly one builder runs, and each sets credentials_, which set_state() uses without a null
  // test.
  if (web_) {
    build_web_buttons(column);
  } else {
    build_form(column);
  }
  auto logout = theme_.button("Déconnexion", 24, LOGOUT_RED);
  logout->set_custom_minimum_size({0, 56});
  logout_ = column->add(std::move(logout));
  logout_->pressed.connect([this] { action.emit("logout", Value()); });
  // Hidden until set_state() reports "secured".
  logout_->hide();

  auto* separator = column->make_child<ColorRect>("Separator", Color{1, 1, 1, 0.25f});
  separator->set_custom_minimum_size({0, 2});
  auto* options_title = column->add(theme_.label("OPTIONS", 28, "lilita_one"));
  options_title->set_align(HAlign::Center, VAlign::Center);
  options_ = column->make_child<OptionsBlock>(ctx);
  auto close_button = theme_.button("Fermer", 24);
  close_button->set_custom_minimum_size({0, 56});
  column->add(std::move(close_button))->pressed.connect([this] { close(); });
}

// Adds one styled input to the box and returns a pointer to it. The placeholder also becomes part
// of the control's name, so two fields in the same box need different placeholders to be told
// apart by name.
LineEdit* AccountDialog::add_field(VBoxContainer* box, const char* placeholder) {
  auto* e = box->make_child<LineEdit>(std::string("Field_") + placeholder);
  e->set_placeholder(placeholder);
  e->set_font(theme_.font("lilita_one"));
  e->set_font_size(20);
  e->set_colors(FIELD_TEXT, Color{0.35f, 0.32f, 0.3f, 1});
  StyleBox normal = StyleBox::flat(FIELD_BG, 8);
  normal.content_margin = {14, 8, 14, 8};
  // The focus style starts as a copy, so the background and inner margins stay the same and only a
  // 3 unit line on one side marks the focused field.
  StyleBox focus = normal;
  focus.border = {0, 0, 0, 3};
  focus.border_color = FOCUS_LINE;
  e->set_style(normal, focus);
  e->set_custom_minimum_size({400, 48});
  return e;
}

Label* AccountDialog::add_hint(VBoxContainer* box) {
  auto* l = box->add(wrapped(theme_, "", 16, HINT));
  // Hints come translated from the credential rules.
  l->set_auto_translate(false);
  // Overrides the centring from wrapped(), so that a hint lines up with the left edge of its
  // field.
  l->set_align(HAlign::Left, VAlign::Top);
  return l;
}

// Creates the controls in the order they are shown. Several labels start empty because their words
// depend on the mode; the closing set_mode() fills them in.
void AccountDialog::build_form(VBoxContainer* column) {
  auto* form = column->make_child<VBoxContainer>("Form");
  form->set_spacing(8);
  credentials_ = form;
  form_title_ = form->add(theme_.label("", 24, "lilita_one", Color{1, 0.9f, 0.55f, 1}));
  form_title_->set_align(HAlign::Center, VAlign::Center);
  sub_text_ = form->add(wrapped(theme_, "", 17));
  email_ = add_field(form, "E-mail");
  email_hint_ = add_hint(form);
  pseudo_ = add_field(form, "Pseudo (optionnel)");
  pseudo_hint_ = add_hint(form);
  password_ = add_field(form, "Mot de passe");
  password_->set_secret(true);
  show_password_ = form->make_child<CheckButton>("ShowPassword", "Afficher le mot de passe");
  show_password_->set_font(theme_.font("plz"));
  show_password_->set_font_size(17);
  // The switch means "show", while the field's flag means "secret", hence the negation.
  show_password_->toggled.connect([this](bool on) { password_->set_secret(!on); });
  password_hint_ = add_hint(form);
  // The hints are refreshed whenever a text changes. They only inform: submit() does not consult
  // them.
  email_->text_changed.connect([this](const std::string& t) { email_hint_->set_text(Validators::email_hint(i18n_, t)); });
  pseudo_->text_changed.connect([this](const std::string& t) { pseudo_hint_->set_text(Validators::pseudo_hint(i18n_, t)); });
  password_->text_changed.connect(
      [this](const std::string& t) { password_hint_->set_text(Validators::password_hint(i18n_, t)); });
  auto primary = theme_.button("", 24, Color{0.2f, 0.62f, 0.25f, 1});
  primary->set_custom_minimum_size({0, 58});
  primary_ = form->add(std::move(primary));
  primary_->pressed.connect([this] { submit(); });
  auto forgot = theme_.button("Mot de passe oublié ?", 18, Color{0.16f, 0.26f, 0.6f, 1});
  forgot->set_custom_minimum_size({0, 44});
  forgot_ = form->add(std::move(forgot));
  // Sends the address currently typed in the form, which may be empty.
  forgot_->pressed.connect([this] { action.emit("forgot_password", Value{{"email", email_->text()}}); });
  auto toggle = theme_.button("", 18, Color{0.16f, 0.26f, 0.6f, 1});
  toggle->set_custom_minimum_size({0, 44});
  mode_toggle_ = form->add(std::move(toggle));
  mode_toggle_->pressed.connect([this] { set_mode(mode_ == "save" ? "login" : "save"); });
  status_ = form->add(wrapped(theme_, "", 17, STATUS));
  status_->set_auto_translate(false);
  // Must come last: it writes to the title, sub text, pseudo, primary, forgot and toggle controls,
  // and hides the empty status line.
  set_mode("save");
}

// Called only when web_ is set, so the button handlers use it without a test. No fields are
// created here, and email_, password_, status_ and form_title_ stay null.
void AccountDialog::build_web_buttons(VBoxContainer* column) {
  auto* box = column->make_child<VBoxContainer>("WebSignIn");
  box->set_spacing(10);
  credentials_ = box;
  auto* title = box->add(theme_.label("SAUVEGARDE TA PROGRESSION", 24, "lilita_one", Color{1, 0.9f, 0.55f, 1}));
  title->set_align(HAlign::Center, VAlign::Center);
  box->add(wrapped(theme_, "Ajoute un e-mail et un mot de passe pour ne jamais perdre ton compte et jouer sur tous tes "
                   "appareils.",
                   17));
  auto save = theme_.button("SAUVEGARDER MON COMPTE", 22, Color{0.2f, 0.62f, 0.25f, 1});
  save->set_custom_minimum_size({0, 58});
  box->add(std::move(save))->pressed.connect([this] { web_->show("save"); });
  auto login = theme_.button("J'ai déjà un compte", 20);
  login->set_custom_minimum_size({0, 48});
  box->add(std::move(login))->pressed.connect([this] { web_->show("login"); });
}

// Emits the fields as typed, with no check of its own. The pseudo goes along only in "save" mode,
// so text left in that hidden field is not sent with a login.
void AccountDialog::submit() {
  if (mode_ == "login") {
    action.emit("login", Value{{"email", email_->text()}, {"password", password_->text()}});
  } else {
    action.emit("save", Value{{"email", email_->text()}, {"pseudo", pseudo_->text()}, {"password", password_->text()}});
  }
}

void AccountDialog::set_mode(const std::string& mode) {
  // Anything other than "login" becomes "save", so mode_ only ever holds one of these two values.
  mode_ = mode == "login" ? "login" : "save";
  set_status("");
  // The web build has no form to relabel, but its mode is stored and its status cleared all the
  // same.
  if (!form_title_) return;
  const bool login = mode_ == "login";
  form_title_->set_text(login ? "SE CONNECTER" : "SAUVEGARDE TA PROGRESSION");
  sub_text_->set_text(login ? "Retrouve ton compte sur cet appareil."
                            : "Ajoute un e-mail et un mot de passe pour ne jamais perdre ton compte et jouer partout.");
  // Switching modes only hides the pseudo; what was typed is still there when the player switches
  // back.
  pseudo_->set_visible(!login);
  pseudo_hint_->set_visible(!login);
  primary_->set_text(login ? "SE CONNECTER" : "SAUVEGARDER");
  forgot_->set_visible(login);
  mode_toggle_->set_text(login ? "Créer / sauvegarder mon compte" : "J'ai déjà un compte ?");
}

void AccountDialog::set_status(const std::string& text) {
  // The native line exists only without an overlay, so a message goes to one place or the other.
  // An empty text hides the line.
  if (status_) {
    status_->set_text(text);
    status_->set_visible(!text.empty());
  }
  if (web_) web_->set_status(text);
}

void AccountDialog::set_state(const std::string& state, const std::string& pseudo) {
  // Signing out leaves no password behind, neither typed nor shown.
  if (state_ == "secured" && state != "secured" && password_) {
    // This has to run before state_ is overwritten below, since leaving "secured" is detected by
    // comparing the old state with the new one.
    password_->set_text("");
    show_password_->set_on(false);
  }
  state_ = state;
  pseudo_name_ = pseudo;
  if (web_ && state == "secured") web_->hide();
  // Reads state_ and pseudo_name_, so both must already hold the new values.
  label_who();
  const bool secured = state == "secured";
  credentials_->set_visible(!secured);
  // In the native form this also clears the status, so a message meant to stay visible has to be
  // set after set_state(), not before.
  if (!secured && form_title_) set_mode("save");
  logout_->set_visible(secured);
}

void AccountDialog::label_who() {
  // The pattern is translated first, then filled with the pseudo.
  if (state_ == "anon") {
    who_->hide();
  } else {
    // "guest" gets the guest pattern; a state other than "anon" and "guest" gets the signed-in
    // one.
    who_->set_text(format_text(i18n_.t(state_ == "guest" ? "Invité : %s" : "Connecté : %s"), {pseudo_name_}));
    who_->show();
  }
}

void AccountDialog::notice(Notice n) {
  // The who line has automatic translation turned off, so it must be composed again here or it
  // would keep the old language.
  if (n == Notice::LanguageChanged) label_who();
}

void AccountDialog::open() {
  options_->sync();
  show();
}

// Only visibility changes: the mode, the state and the typed fields remain for the next open().
// The overlay is hidden too, so it does not outlast the dialog.
void AccountDialog::close() {
  if (web_) web_->hide();
  hide();
}

}  // namespace vh::client
