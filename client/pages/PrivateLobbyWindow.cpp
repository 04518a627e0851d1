/*
 * Builds the private-room modal and swaps the view inside it. The constructor makes the parts that
 * stay, from backdrop to close button, and leaves the window hidden. show_state then retires the
 * old view under the holder and builds either the idle or the room view from the state value. The
 * two field pointers lead into the current view and are null when it has no such field. Requests
 * leave as action signals, party_create, party_join and party_invite, for a listener to carry out.
 */
#include "client/pages/PrivateLobbyWindow.h"

#include "client/kit/DialogParts.h"
#include "client/kit/UiTheme.h"
#include "client/pages/LobbyPage.h"
#include "client/services/I18n.h"
#include "core/Credentials.h"
#include "core/TextFormat.h"
#include "platform/Button.h"
#include "platform/ColorRect.h"
#include "platform/HBoxContainer.h"
#include "platform/MarginContainer.h"
#include "platform/SceneTree.h"
#include "platform/UiScale.h"

namespace vh::client {

using namespace vh::ui;

namespace {

constexpr Color WARM_YELLOW{1.0f, 0.82f, 0.3f, 1};
constexpr Color SOFT_WHITE{1, 1, 1, 0.8f};

}  // namespace

PrivateLobbyWindow::PrivateLobbyWindow(const ClientContext& ctx)
    : Control("PrivateLobbyWindow"), theme_(*ctx.theme), i18n_(*ctx.i18n) {
  set_anchors_preset(Preset::FullRect);
  set_mouse_filter(MouseFilter::Ignore);
  // The backdrop dims the page and swallows every press over it.
  auto* dim = make_child<ColorRect>("Backdrop", Color{0, 0, 0, 0.55f});
  dim->set_anchors_preset(Preset::FullRect);
  dim->set_mouse_filter(MouseFilter::Stop);
  panel_ = make_child<Control>("Panel");
  panel_->set_mouse_filter(MouseFilter::Stop);
  panel_->set_anchors_preset(Preset::Center);
  // With the anchors at the centre, half sizes on either side put the edges of the 800 by 500
  // panel at -400, -250, 400 and 250.
  panel_->set_offsets(-PANEL_SIZE.x / 2, -PANEL_SIZE.y / 2, PANEL_SIZE.x / 2, PANEL_SIZE.y / 2);
  panel_->set_custom_minimum_size(PANEL_SIZE);
  // The kit's dialog plate and modal band until the window has art of its own.
  auto* plate = panel_->add(DialogParts::panel(Color{0.13f, 0.25f, 0.75f, 0.97f}, 18));
  plate->set_anchors_preset(Preset::FullRect);
  plate->set_mouse_filter(MouseFilter::Ignore);
  auto* banner = panel_->add(theme_.modal_band());
  banner->set_anchors(0.5f, 0, 0.5f, 0);
  banner->set_offsets(-300, -34, 300, 48);
  banner->set_mouse_filter(MouseFilter::Ignore);
  title_ = banner->add(theme_.label("PARTIE PRIVÉE", 34, "luckiest_guy"));
  title_->set_anchors_preset(Preset::FullRect);
  title_->set_offsets(20, 0, -20, 0);
  title_->set_align(HAlign::Center, VAlign::Center);
  title_->set_overrun(Overrun::Clip);
  holder_ = panel_->make_child<Control>("Body");
  holder_->set_anchors_preset(Preset::FullRect);
  // Leaves the body 688 by 322 and ends it 92 above the bottom; the close button's top is at 80,
  // so they stay 12 apart.
  holder_->set_offsets(56, 86, -56, -92);
  holder_->set_mouse_filter(MouseFilter::Ignore);
  auto close_button = theme_.plate_button("FERMER", 24);
  close_button->set_name("Close");
  Button* close_b = panel_->add(std::move(close_button));
  close_b->set_anchors(0.5f, 1, 0.5f, 1);
  close_b->set_offsets(-120, -80, 120, -24);
  close_b->pressed.connect([this] { close(); });
  hide();
}

void PrivateLobbyWindow::layout_changed() { UiScale::fit_modal(panel_); }

// Adds a wrapped, centred line to the current view, so body_ must be set first. Pass translate as
// true for a text that is itself a translation key, and false for one already put through i18n_
// and format_text.
Label* PrivateLobbyWindow::line(const std::string& text, int size, Color color, bool translate) {
  Label* l = body_->add(theme_.label(text, size, "lilita_one", color, 3));
  l->set_auto_translate(translate);
  l->set_autowrap(true);
  l->set_align(HAlign::Center, VAlign::Center);
  return l;
}

// Adds a text field and its button as one centred row of the view. The button comes back through
// row_out as a plain Control for the caller to connect; a max_length of 0 or less sets no limit.
LineEdit* PrivateLobbyWindow::field_row(const std::string& placeholder, const std::string& button, int max_length,
                                        Control** row_out) {
  auto* row = body_->make_child<HBoxContainer>("FieldRow");
  row->set_spacing(12);
  row->set_alignment(BoxAlign::Center);
  auto* edit = row->make_child<LineEdit>("Field");
  edit->set_placeholder(i18n_.t(placeholder));
  edit->set_font(theme_.font("lilita_one"));
  edit->set_font_size(22);
  edit->set_colors(kWhite, {1, 1, 1, 0.55f});
  const StyleBox normal = UiTheme::panel_style(Color{0.08f, 0.1f, 0.2f, 0.85f}, 12);
  StyleBox focus = normal;
  focus.border_color = Color{1, 0.85f, 0.3f, 1};
  focus.border = {2, 2, 2, 2};
  edit->set_style(normal, focus);
  edit->set_custom_minimum_size({360, 56});
  if (max_length > 0) edit->set_max_length(max_length);
  auto b = theme_.plate_button(button, 22);
  b->set_custom_minimum_size({200, 56});
  *row_out = row->add(std::move(b));
  return edit;
}

// The typed text and focus must be read first, because the fields belong to the view about to go.
// Then the order is: retire the old view, clear the pointers, build, put the text back.
void PrivateLobbyWindow::show_state(const Value& state, const std::string& mode, const std::string& foes) {
  // What was being typed, and where, goes into the new view's fields.
  const std::string code_typed = code_field_ ? code_field_->text() : "";
  const std::string pseudo_typed = pseudo_field_ ? pseudo_field_->text() : "";
  const bool code_focus = code_field_ && code_field_->has_focus();
  const bool pseudo_focus = pseudo_field_ && pseudo_field_->has_focus();
  // The old view may be the sender of the press being handled: it goes at
  // the next flush.
  if (body_) {
    // The old view stays a child of the holder until it is freed; hiding it keeps it from showing
    // together with the new one.
    body_->hide();
    body_->queue_free();
  }
  body_ = holder_->make_child<VBoxContainer>("View");
  body_->set_anchors_preset(Preset::FullRect);
  body_->set_spacing(12);
  // Each builder sets only the field its own view has. Without this reset the other pointer would
  // still lead to the retired view, and later to freed memory.
  code_field_ = nullptr;
  pseudo_field_ = nullptr;
  const std::string status = read_text(state, "status", "idle");
  if (status == "lobby") {
    build_room(object_at(state, "lobby"));
  } else {
    build_idle(member(state, "invites"), mode, foes);
  }
  // A null field means the new view has no such input, so a half-typed code is dropped when the
  // room view replaces the idle one.
  auto put_back = [](LineEdit* field, const std::string& typed, bool focus) {
    if (!field || typed.empty()) return;
    field->set_text(typed);
    field->caret_to_end();
    if (focus) field->grab_focus();
  };
  put_back(code_field_, code_typed, code_focus);
  put_back(pseudo_field_, pseudo_typed, pseudo_focus);
}

void PrivateLobbyWindow::build_idle(const Value& invites, const std::string& mode, const std::string& foes) {
  title_->set_text("PARTIE PRIVÉE");
  title_->set_auto_translate(true);
  line("Joue contre tes amis : la partie est amicale (aucun effet sur la cote).", 22, kWhite, true);
  auto create = theme_.plate_button("", 24);
  create->set_name("Create");
  // The caption is translated and formatted here, mode included, so the button's own translation
  // is turned off.
  create->set_auto_translate(false);
  create->set_text(format_text(i18n_.t("CRÉER UN SALON (%s)"), {i18n_.t(LobbyPage::mode_title(mode))}));
  create->set_custom_minimum_size({460, 60});
  create->set_size_flags_h(kSizeShrinkCenter);
  Button* create_b = body_->add(std::move(create));
  // Only "ia" passes through; whatever else foes holds becomes "friend".
  const std::string opponent = foes == "ia" ? "ia" : "friend";
  // mode and opponent are captured by value: the press sends what the view was built with, and a
  // new choice on the page needs another show_state to reach it.
  create_b->pressed.connect(
      [this, mode, opponent] { action.emit("party_create", Value{{"mode", mode}, {"opponent", opponent}}); });
  Control* join = nullptr;
  code_field_ = field_row("Code du salon…", "REJOINDRE", CODE_MAX, &join);
  static_cast<Button*>(join)->pressed.connect([this] { join_typed(); });
  code_field_->text_submitted.connect([this](const std::string&) { join_typed(); });
  if (!invites.is_array() || invites.empty()) {
    line("Aucune invitation. Un ami peut t'inviter depuis son salon.", 20, SOFT_WHITE, true);
    return;
  }
  line("INVITATIONS", 24, WARM_YELLOW, true);
  for (const Value& inv : invites) {
    auto* row = body_->make_child<HBoxContainer>("Invitation");
    row->set_spacing(12);
    row->set_alignment(BoxAlign::Center);
    // An invitation to a room with one of two players present ends in (1/2). Missing fields fall
    // back to ?, 1v1, 1 and 2.
    Label* what = row->add(theme_.label(
        format_text(i18n_.t("%s · %s (%d/%d)"),
                    {read_text(inv, "from", "?"), i18n_.t(UiTheme::mode_ranked(read_text(inv, "mode", "1v1"))),
                     read_whole(inv, "players", 1), read_whole(inv, "needed", 2)}),
        22, "lilita_one", kWhite, 3));
    what->set_auto_translate(false);
    what->set_custom_minimum_size({360, 52});
    what->set_align(HAlign::Left, VAlign::Center);
    what->set_overrun(Overrun::Ellipsis);
    auto b = theme_.plate_button("REJOINDRE", 22);
    b->set_custom_minimum_size({200, 52});
    // Copied out of the invitation, since the handler may run after the state value is gone.
    const std::string code = read_text(inv, "code");
    row->add(std::move(b))->pressed.connect([this, code] { action.emit("party_join", Value(code)); });
  }
}

// A guest's view ends at the notice that only the host invites, so pseudo_field_ keeps the null
// from show_state; invite_typed checks for that.
void PrivateLobbyWindow::build_room(const Value& room) {
  const std::string code = read_text(room, "code");
  title_->set_auto_translate(false);
  title_->set_text(format_text(i18n_.t("SALON %s"), {code}));
  line("Invite un ami : il rejoindra ton salon directement.", 22, kWhite, true);
  if (!read_bool(room, "is_host", false)) {
    line("Seul l'hôte invite.", 22, WARM_YELLOW, true);
    return;
  }
  Control* invite = nullptr;
  pseudo_field_ = field_row("Pseudo d'un ami…", "INVITER", 0, &invite);
  static_cast<Button*>(invite)->pressed.connect([this] { invite_typed(); });
  line(format_text(i18n_.t("Ou donne-lui le code %s : il le saisira dans PARTIE PRIVÉE."), {code}), 20, SOFT_WHITE);
}

void PrivateLobbyWindow::join_typed() {
  action.emit("party_join", Value(trim_spaces(code_field_ ? code_field_->text() : "")));
}

void PrivateLobbyWindow::invite_typed() {
  if (!pseudo_field_) return;
  const std::string pseudo = trim_spaces(pseudo_field_->text());
  if (pseudo.empty()) return;
  // Emptied before the signal: if a listener answers with show_state, the rebuild would otherwise
  // carry the pseudo already sent into the new field.
  pseudo_field_->set_text("");
  action.emit("party_invite", Value(pseudo));
}

}  // namespace vh::client
