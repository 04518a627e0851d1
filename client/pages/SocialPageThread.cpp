// The conversation pane of the social page: the friend and squad headers,
// the bubbles of the open conversation, the message field with its send and
// emote buttons, and the popup of emotes and quick messages.
#include <algorithm>
#include <cctype>

#include "client/cosmetics/KingAvatar.h"
#include "client/kit/UiTheme.h"
#include "client/pages/ModalFrame.h"
#include "client/pages/SocialPage.h"
#include "client/pages/SquadLeaveWindow.h"
#include "client/services/Emotes.h"
#include "client/services/I18n.h"
#include "core/Credentials.h"
#include "core/TextFormat.h"
#include "platform/HBoxContainer.h"
#include "platform/MarginContainer.h"
#include "platform/NinePatchRect.h"
#include "platform/Panel.h"
#include "platform/PanelContainer.h"
#include "platform/SceneTree.h"

namespace vh::client {

using namespace vh::ui;

namespace {

// Own bubbles share the friend's plate picture, so this tint and the mirroring in add_bubble are
// what tell the two sides apart.
constexpr Color MINE_TINT{0.86f, 0.84f, 0.8f, 1};
constexpr Color MINE_NAME{0.35f, 0.28f, 0.22f, 1};
constexpr Color THEIR_NAME{0.2f, 0.35f, 0.75f, 1};
constexpr Color STAMP{0.42f, 0.36f, 0.3f, 1};
// The avatar slot is cut to this height: 92 high from y = 9 leaves 9 above and 9 below. The
// offsets in place_pane are plain numbers that assume 110 too, so change them together.
constexpr float BANNER_HEIGHT = 110;

// Works byte by byte. The cast to unsigned char is needed because toupper is undefined for
// negative values, which bytes of accented UTF-8 letters can be. In the default C locale those
// bytes stay as they are, so "équipe" gives "éQUIPE".
std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

/// Every word with its first letter in upper case and the rest in lower.
std::string capitalised(const std::string& s) {
  // "LES ROIS" becomes "Les Rois". Only white space begins a new word, so "JEAN-PAUL" becomes
  // "Jean-paul".
  std::string out = s;
  bool start = true;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isspace(u)) {
      // White space is kept as it is, and the flag stays set through a run of several spaces.
      start = true;
      continue;
    }
    c = static_cast<char>(start ? std::toupper(u) : std::tolower(u));
    start = false;
  }
  return out;
}

/// A plate holding one line of text (a record of the squad header).
Label* record_plate(UiTheme& theme, Control* parent, const char* name) {
  // The box stays with the parent and only the label is returned, because the caller keeps just
  // what it must fill later. The text starts empty until fill_squad_header writes the record.
  auto* box = parent->make_child<Control>(name);
  box->set_custom_minimum_size({118, 56});
  box->set_mouse_filter(MouseFilter::Ignore);
  auto* plate = box->add(theme.plate(true));
  plate->set_anchors_preset(Preset::FullRect);
  Label* text = ModalFrame::shown_as_is(theme, box, "", 20, "lilita_one", kWhite, 3);
  text->set_anchors_preset(Preset::FullRect);
  text->set_align(HAlign::Center, VAlign::Center);
  return text;
}

/// The banner picture of a header, filling it.
void banner_art(UiTheme& theme, Control* header, const char* art) {
  auto* banner = header->make_child<TextureRect>("Banner", theme.tex(art));
  // With its own size ignored, the picture takes whatever rectangle place_pane gives the header,
  // 470 or 640 wide, stretched without keeping its proportions.
  banner->set_ignore_texture_size(true);
  banner->set_stretch(Stretch::Scale);
  banner->set_anchors_preset(Preset::FullRect);
  banner->set_mouse_filter(MouseFilter::Ignore);
}

}  // namespace

// Creates both headers, the list and the compose bar once; opening a conversation later only
// switches visibility and texts. The button handlers capture the page and not an id, so they act
// on the conversation open at the moment of the press. The rectangles of headers, button rows and
// list are left to place_pane, which therefore needs these nodes to exist.
void SocialPage::build_pane() {
  pane_ = make_child<Control>("Pane");
  pane_->set_mouse_filter(MouseFilter::Ignore);
  // The friend header: banner, avatar, name and status; then its buttons.
  friend_header_ = pane_->make_child<Control>("FriendHeader");
  friend_header_->set_mouse_filter(MouseFilter::Ignore);
  banner_art(*ctx_.theme, friend_header_, "hg_friends_banner");
  friend_avatar_slot_ = friend_header_->make_child<Control>("AvatarSlot");
  friend_avatar_slot_->set_rect({{10, 9}, {92, 92}});
  friend_avatar_slot_->set_mouse_filter(MouseFilter::Ignore);
  friend_name_ = ModalFrame::shown_as_is(*ctx_.theme, friend_header_, "", 34, "luckiest_guy", kWhite, 5);
  // Name and status share the header's height. With 110 the name runs from y = 10 to 66 and the
  // status from 60 to 96. Both begin at x = 114, which is the avatar's right edge at 102 plus a
  // gap of 12.
  friend_name_->set_anchors(0, 0, 1, 0.6f);
  friend_name_->set_offsets(114, 10, -60, 0);
  friend_name_->set_align(HAlign::Left, VAlign::Center);
  friend_name_->set_overrun(Overrun::Ellipsis);
  friend_status_ =
      ModalFrame::shown_as_is(*ctx_.theme, friend_header_, "", 20, "lilita_one", Color{0.85f, 0.9f, 1, 1}, 3);
  friend_status_->set_anchors(0, 0.6f, 1, 1);
  friend_status_->set_offsets(114, -6, -60, -14);
  friend_status_->set_align(HAlign::Left, VAlign::Center);
  auto* fb = pane_->make_child<HBoxContainer>("FriendButtons");
  fb->set_spacing(10);
  fb->set_mouse_filter(MouseFilter::Ignore);
  friend_buttons_ = fb;
  star_ = fb->make_child<TextureButton>("Star", ctx_.theme->tex("hg_fav_off"));
  star_->set_ignore_texture_size(true);
  star_->set_stretch(Stretch::KeepAspectCentered);
  star_->set_custom_minimum_size({56, 56});
  star_->set_tooltip("Mettre en favori");
  star_->set_hand_cursor(true);
  // The press only reports the wish. The star's picture is not changed here; open_thread picks it
  // from favourite_of.
  star_->pressed.connect([this] { action.emit("friend_favourite", Value(open_pseudo_)); });
  profile_ = fb->add(ctx_.theme->plate_button("VOIR PROFIL", 22));
  profile_->set_custom_minimum_size({170, 56});
  profile_->pressed.connect([this] { action.emit("open_player", Value(open_pseudo_)); });
  block_ = fb->add(ctx_.theme->icon_button("hg_block_white", 56, true));
  block_->set_name("Block");
  block_->set_tooltip("Bloquer ce joueur");
  block_->pressed.connect([this] { action.emit("block", Value(open_pseudo_)); });
  close_ = fb->add(ctx_.theme->close_button(56));
  close_->set_tooltip("Fermer la conversation");
  close_->pressed.connect([this] { close_thread(); });

  // The squad header: banner, name (or its field) and pencil; then the
  // record, PLAY and the leave cross.
  squad_header_ = pane_->make_child<Control>("SquadHeader");
  squad_header_->set_mouse_filter(MouseFilter::Ignore);
  banner_art(*ctx_.theme, squad_header_, "hg_squad_banner");
  squad_name_ = ModalFrame::shown_as_is(*ctx_.theme, squad_header_, "", 36, "luckiest_guy", kWhite, 5);
  squad_name_->set_anchors(0, 0, 1, 1);
  // The 140 kept free on the right is for the pencil, which covers the span from 128 to 76 before
  // the edge.
  squad_name_->set_offsets(28, 10, -140, -10);
  squad_name_->set_align(HAlign::Left, VAlign::Center);
  squad_name_->set_overrun(Overrun::Ellipsis);
  // The field lies over the squad name and takes its turn with it: start_rename shows the field
  // and hides the label, submit_rename does the reverse.
  name_field_ = squad_header_->make_child<LineEdit>("NameField");
  name_field_->set_anchors(0, 0.5f, 1, 0.5f);
  name_field_->set_offsets(24, -28, -140, 28);
  name_field_->set_max_length(NAME_LENGTH);
  name_field_->set_font(ctx_.theme->font("lilita_one"));
  name_field_->set_font_size(30);
  name_field_->set_colors(UiTheme::TEXT_DARK, Color{0.24f, 0.15f, 0.08f, 0.55f});
  name_field_->set_style(UiTheme::panel_style(Color{0.98f, 0.95f, 0.86f, 1}, 12),
                         UiTheme::panel_style(Color{1, 0.98f, 0.9f, 1}, 12));
  // The signal's text is ignored because submit_rename reads the field itself.
  name_field_->text_submitted.connect([this](const std::string&) { submit_rename(); });
  name_field_->hide();
  pencil_ = squad_header_->make_child<TextureButton>("Pencil", ctx_.theme->tex("hg_btn_edit"));
  pencil_->set_ignore_texture_size(true);
  pencil_->set_stretch(Stretch::KeepAspectCentered);
  pencil_->set_anchors(1, 0.5f, 1, 0.5f);
  pencil_->set_offsets(-128, -26, -76, 26);
  pencil_->set_tooltip("Renommer l'équipe");
  pencil_->set_hand_cursor(true);
  pencil_->pressed.connect([this] { start_rename(); });
  auto* sb = pane_->make_child<HBoxContainer>("SquadButtons");
  sb->set_spacing(10);
  sb->set_mouse_filter(MouseFilter::Ignore);
  squad_buttons_ = sb;
  lost_ = record_plate(*ctx_.theme, sb, "Lost");
  won_ = record_plate(*ctx_.theme, sb, "Won");
  play_ = sb->add(ctx_.theme->art_button("PLAY", 26, "hg_btn_wood", 0.25f));
  play_->set_name("Play");
  play_->set_custom_minimum_size({140, 56});
  play_->pressed.connect([this] { action.emit("squad_play", Value(open_squad_)); });
  leave_cross_ = sb->add(ctx_.theme->close_button(56));
  leave_cross_->set_name("Leave");
  leave_cross_->set_tooltip("Quitter ou supprimer l'équipe");
  leave_cross_->pressed.connect([this] { _ask_leave(); });

  // The bubbles.
  list_scroll_ = pane_->make_child<ScrollContainer>("Messages");
  list_scroll_->set_scroll_modes(false, true);
  bubbles_ = list_scroll_->make_child<VBoxContainer>("Bubbles");
  bubbles_->set_spacing(12);
  // The column takes the full width of the list. Without that a row would be no wider than its
  // bubble, and own bubbles could not be pushed to the right edge.
  bubbles_->set_size_flags(kSizeFill | kSizeExpand, kSizeFill);

  // The message field, "ENVOYER" and the emote button.
  auto* compose = pane_->make_child<HBoxContainer>("Compose");
  compose->set_spacing(12);
  compose->set_anchors(0, 1, 1, 1);
  // Measured from the bottom of the pane, the bar is 92 - 18 = 74 high, the same as its buttons.
  // The list ends at -110, which leaves 18 between the two.
  compose->set_offsets(0, -92, 0, -18);
  compose_ = compose;
  auto* field_box = compose->make_child<Control>("FieldBox");
  field_box->set_size_flags_h(kSizeFill | kSizeExpand);
  field_box->set_mouse_filter(MouseFilter::Pass);
  auto* field_art = field_box->make_child<TextureRect>("Art", ctx_.theme->tex("hg_chat_msg"));
  field_art->set_ignore_texture_size(true);
  field_art->set_stretch(Stretch::Scale);
  field_art->set_anchors_preset(Preset::FullRect);
  field_art->set_mouse_filter(MouseFilter::Ignore);
  message_ = field_box->make_child<LineEdit>("Message");
  message_->set_anchors_preset(Preset::FullRect);
  message_->set_offsets(28, 8, -20, -8);
  message_->set_placeholder("Écris ton message…");
  message_->set_max_length(MESSAGE_MAX);
  message_->set_font(ctx_.theme->font("lilita_one"));
  message_->set_font_size(24);
  message_->set_colors(UiTheme::TEXT_DARK, Color{0.24f, 0.15f, 0.08f, 0.55f});
  // Both styles are empty because the "Art" picture behind the field already draws its frame.
  message_->set_style(StyleBox{}, StyleBox{});
  // Enter and the send button go through the same method, so trimming and clearing are alike for
  // both.
  message_->text_submitted.connect([this](const std::string&) { send_typed(); });
  send_ = compose->add(ctx_.theme->plate_button("ENVOYER", 24));
  send_->set_custom_minimum_size({170, 74});
  send_->pressed.connect([this] { send_typed(); });
  emote_ = compose->make_child<TextureButton>("Emotes", ctx_.theme->tex("hg_emoji_btn"));
  emote_->set_ignore_texture_size(true);
  emote_->set_stretch(Stretch::KeepAspectCentered);
  emote_->set_custom_minimum_size({74, 74});
  emote_->set_tooltip("Émoticônes et messages rapides");
  emote_->set_hand_cursor(true);
  auto* smile = emote_->make_child<TextureRect>("Smile", ctx_.theme->tex("hg_emote_smile"));
  smile->set_ignore_texture_size(true);
  smile->set_stretch(Stretch::KeepAspectCentered);
  smile->set_anchors_preset(Preset::FullRect);
  smile->set_offsets(12, 12, -12, -12);
  // The face covers most of the button, so it has to let the mouse through for presses to reach
  // the button below.
  smile->set_mouse_filter(MouseFilter::Ignore);
  emote_->pressed.connect([this] { press_emotes(); });
  build_popup();
  // Comes after both headers and both button rows exist, since show_headers uses all four pointers
  // unchecked. Nothing is open yet, so all of them start hidden.
  show_headers(false, false);
}

// Fills one grid of three columns, first the emotes and then the quick phrases. The two kinds act
// differently: an emote is sent at once, while a phrase is only put in the message field. The
// catalogue is read here and not again when the popup opens.
void SocialPage::build_popup() {
  auto* popup = make_child<PanelContainer>("EmotePopup");
  popup->set_style(UiTheme::panel_style(Color{0.12f, 0.16f, 0.34f, 0.97f}, 18));
  popup->set_anchors_preset(Preset::Center);
  popup->set_grow(Grow::Both, Grow::Both);
  popup_ = popup;
  auto* margins = popup->make_child<MarginContainer>("Margins");
  margins->set_margin_all(18);
  popup_grid_ = margins->make_child<GridContainer>("Grid");
  popup_grid_->set_columns(3);
  popup_grid_->set_separation(12, 12);
  // Without an emote service the popup still works and holds the phrases alone.
  if (ctx_.emotes) {
    for (const Value& e : ctx_.emotes->all()) {
      const std::string id = read_text(e, "id");
      // The id names the node, the picture and the token to send, so an entry without one cannot
      // be used.
      if (id.empty()) continue;
      auto* face = popup_grid_->make_child<TextureButton>(id, ctx_.theme->tex("hg_emote_" + id));
      face->set_ignore_texture_size(true);
      face->set_stretch(Stretch::KeepAspectCentered);
      face->set_custom_minimum_size({84, 84});
      face->set_tooltip(read_text(e, "label", id));
      face->set_hand_cursor(true);
      // The id is captured by value because the loop's string is gone when the press comes. The
      // token goes straight to send_body, so a half-typed message stays in the field.
      face->pressed.connect([this, id] {
        popup_->hide();
        send_body(Emotes::token(id));
      });
    }
  }
  for (const std::string& phrase : QUICK_CHAT()) {
    Button* b = popup_grid_->add(ctx_.theme->plate_button(phrase, 18));
    b->set_custom_minimum_size({220, 60});
    b->pressed.connect([this, phrase] {
      popup_->hide();
      put_quick(phrase);
    });
  }
  popup_->hide();
}

// A wide pane puts the buttons beside the banner: they start at 640 + 16 = 656 and run from y = 24
// to 80. A compact one puts them below it, from 122 to 182, and so the list starts at 196 instead
// of 130.
void SocialPage::place_pane() {
  const float banner = compact_ ? 470.0f : 640.0f;
  friend_header_->set_rect({{0, 0}, {banner, BANNER_HEIGHT}});
  squad_header_->set_rect({{0, 0}, {banner, BANNER_HEIGHT}});
  // Both rows get the same place, which works because the calls to show_headers in this pane never
  // show both at once.
  for (Control* buttons : {friend_buttons_, squad_buttons_}) {
    buttons->set_anchors(0, 0, 1, 0);
    if (compact_) {
      buttons->set_offsets(0, 122, 0, 182);
    } else {
      buttons->set_offsets(banner + 16, 24, 0, 80);
    }
  }
  list_scroll_->set_anchors(0, 0, 1, 1);
  list_scroll_->set_offsets(0, compact_ ? 196.0f : 130.0f, 0, -110);
}

// --- opening and closing ---------------------------------------------------------------------

void SocialPage::show_headers(bool friend_open, bool squad_open) {
  // The button rows are siblings of the headers and not their children, so hiding a header does
  // not hide its buttons. Each pair has to be switched together.
  friend_header_->set_visible(friend_open);
  friend_buttons_->set_visible(friend_open);
  squad_header_->set_visible(squad_open);
  squad_buttons_->set_visible(squad_open);
}

// The text in the field is kept. The field's editable state also serves put_quick as the sign that
// a message can be written. The emote button stays active, and press_emotes answers for it.
void SocialPage::set_composing(bool on) {
  message_->set_editable(on);
  send_->set_disabled(!on);
}

// Opens a friend's conversation. A set open_pseudo_ and a non-zero open_squad_ exclude each other,
// so the squad is cleared first. The bubbles are not drawn here: the request goes out at the end
// and the messages come back through show_thread.
void SocialPage::open_thread(const std::string& pseudo) {
  if (!built_ || pseudo.empty()) return;
  open_squad_ = 0;
  open_pseudo_ = pseudo;
  // No list can have -1 messages, so the count left by the previous conversation cannot be taken
  // for this one's.
  drawn_count_ = -1;
  show_headers(true, false);
  friend_name_->set_text(upper(pseudo));
  // Stays an empty object when the friend is not in the list; the status then reads as "offline"
  // and the level as 0.
  Value entry = Value::object();
  // A "friends" member that is not an array is read as an empty list.
  for (const Value& f : member(friends_, "friends").is_array() ? member(friends_, "friends") : Value::array())
    if (read_text(f, "pseudo") == pseudo) {
      entry = f;
      break;
    }
  friend_status_->set_text(status_text(*ctx_.i18n, read_text(entry, "status", "offline")));
  star_->set_texture(ButtonState::Normal, ctx_.theme->tex(favourite_of(pseudo) ? "hg_fav_on" : "hg_fav_off"));
  // The avatar of the previous friend is retired before the new one goes in, since the slot is
  // reused for every friend.
  retire_rows(friend_avatar_slot_);
  auto king = kings_.find(pseudo);
  Control* avatar = friend_avatar_slot_->add(ctx_.kings->framed_avatar(
      *ctx_.theme, king == kings_.end() ? Value("") : king->second, read_whole(entry, "level", 0), 92));
  avatar->set_position({0, 0});
  set_composing(true);
  // The squad list is drawn again from the sections already held, now that open_squad_ is 0.
  show_squads(Value{{"sections", sections_}});
  // Sent last, when open_pseudo_ is already set, so that even an answer arriving during this call
  // passes the check in show_thread.
  action.emit("open_thread", Value(pseudo));
}

void SocialPage::open_squad(int64_t squad_id) {
  if (!built_ || squad_id == 0) return;
  // Choosing the squad that is already open closes it. open_thread has no such switch: the same
  // friend is simply opened again.
  if (squad_id == open_squad_) {
    close_thread();
    return;
  }
  open_pseudo_.clear();
  open_squad_ = squad_id;
  drawn_count_ = -1;
  show_headers(false, true);
  // Ends a rename left unfinished, so the header starts with the label and not the field. The name
  // itself is written by fill_squad_header.
  squad_name_->show();
  name_field_->hide();
  set_composing(true);
  show_squads(Value{{"sections", sections_}});
  action.emit("open_squad", Value(squad_id));
}

void SocialPage::close_thread() {
  if (!built_) return;
  // Must be read before open_squad_ is cleared, because the last line needs to know whether the
  // squad list has to be drawn again.
  const bool squad_was_open = open_squad_ != 0;
  close_leave();
  open_pseudo_.clear();
  open_squad_ = 0;
  drawn_count_ = -1;
  show_headers(false, false);
  name_field_->hide();
  set_composing(false);
  // With both ids cleared, draw_thread replaces the bubbles by the hint to choose a conversation.
  // Called before the clearing, it would show the hint for an empty conversation instead.
  draw_thread(Value::array());
  // draw_thread has just stored a count of 0, which a really empty conversation would also have,
  // so the mark for "nothing drawn" is put back.
  drawn_count_ = -1;
  if (squad_was_open) show_squads(Value{{"sections", sections_}});
}

void SocialPage::fill_squad_header(const Value& squad) {
  squad_name_->set_text(upper(read_text(squad, "name")));
  // The pattern is translated first and filled afterwards, so a translation has to keep its %d. A
  // missing count shows as 0.
  lost_->set_text(format_text(ctx_.i18n->t("LOST %d"), {read_whole(squad, "losses", 0)}));
  won_->set_text(format_text(ctx_.i18n->t("WIN %d"), {read_whole(squad, "wins", 0)}));
  // A missing flag counts as false, so PLAY stays disabled until the data says both that the
  // player leads and that the squad is complete.
  const bool can_play = read_bool(squad, "is_leader", false) && read_bool(squad, "complete", false);
  play_->set_disabled(!can_play);
  play_->set_tooltip(can_play ? "Mettre l'équipe entière en file"
                              : "L'équipe doit être complète, et c'est le chef qui lance");
}

// --- rename ----------------------------------------------------------------------------------

void SocialPage::start_rename() {
  if (open_squad_ == 0) return;
  // The label holds the name in capitals, so the field offers a milder form: "LES ROIS" is edited
  // as "Les Rois".
  name_field_->set_text(capitalised(squad_name_->text()));
  squad_name_->hide();
  name_field_->show();
  name_field_->select_all();
  name_field_->grab_focus();
}

// Puts the label back first, still with the old name; the new one appears when fill_squad_header
// is next called with it. An empty name, or one of spaces only, ends the rename without a request.
void SocialPage::submit_rename() {
  name_field_->hide();
  squad_name_->show();
  const std::string name = trim_spaces(name_field_->text());
  if (!name.empty() && open_squad_ != 0) action.emit("squad_rename", Value{{"id", open_squad_}, {"name", name}});
}

// --- sending ---------------------------------------------------------------------------------

void SocialPage::send_typed() {
  const std::string text = trim_spaces(message_->text());
  if (text.empty()) return;
  // The text was copied above, so the field can be emptied before the message goes out.
  message_->set_text("");
  send_body(text);
}

// Common way out for typed messages and emote tokens. At most one of the two ids is set, and with
// neither the body is dropped. No bubble is added here; the message appears once a new list
// reaches show_thread or show_squad_thread.
void SocialPage::send_body(const std::string& body) {
  if (open_squad_ != 0) {
    action.emit("send_squad_message", Value{{"id", open_squad_}, {"body", body}});
  } else if (!open_pseudo_.empty()) {
    action.emit("send_message", Value{{"pseudo", open_pseudo_}, {"body", body}});
  }
}

void SocialPage::press_emotes() {
  // Stops here without a conversation, because an emote chosen in the popup is sent at once and
  // would have nowhere to go.
  if (open_pseudo_.empty() && open_squad_ == 0) {
    action.emit("toast", Value(ctx_.i18n->t("Choisis d'abord une conversation")));
    return;
  }
  popup_->show();
}

void SocialPage::put_quick(const std::string& phrase) {
  // The field is editable only while writing is allowed, so a phrase is not put in after
  // close_thread. Otherwise it replaces what was typed, and the player can still change it before
  // sending.
  if (!message_->editable()) return;
  message_->set_text(phrase);
  message_->caret_to_end();
  message_->grab_focus();
}

// --- threads ---------------------------------------------------------------------------------

void SocialPage::show_thread(const Value& data) {
  // An answer may arrive after the player has moved to another conversation; it is dropped unless
  // it belongs to the open one.
  if (open_pseudo_.empty() || read_text(data, "with") != open_pseudo_) return;
  const Value& messages = member(data, "messages");
  const Value list = messages.is_array() ? messages : Value::array();
  // A list judged unchanged leaves the bubbles alone. Drawing it again would throw a player who is
  // reading older messages back to the bottom.
  if (!thread_changed(list, drawn_count_, drawn_last_)) return;
  draw_thread(list);
}

void SocialPage::show_squad_thread(const Value& data) {
  // Same check as for a friend. Testing for 0 first keeps data without a squad id from matching
  // the state where no squad is open.
  if (open_squad_ == 0 || read_whole(data, "squad", 0) != open_squad_) return;
  const Value& messages = member(data, "messages");
  const Value list = messages.is_array() ? messages : Value::array();
  if (!thread_changed(list, drawn_count_, drawn_last_)) return;
  draw_thread(list);
}

// Rebuilds the whole list instead of adding to it. The count and the last message are stored
// before the early returns, so that an empty list is also remembered as drawn.
void SocialPage::draw_thread(const Value& messages) {
  retire_rows(bubbles_);
  drawn_count_ = static_cast<int64_t>(messages.size());
  drawn_last_ = messages.empty() ? Value() : messages.back();
  auto hint = [this](const char* text) {
    Label* l = bubbles_->add(ctx_.theme->label(text, 26, "lilita_one"));
    l->set_name("Hint");
    l->set_align(HAlign::Center, VAlign::Center);
    l->set_custom_minimum_size({0, 120});
  };
  if (open_pseudo_.empty() && open_squad_ == 0) {
    hint("Choisis un ami ou une équipe à gauche.");
    return;
  }
  if (messages.empty()) {
    hint("Aucun message · écris le premier.");
    return;
  }
  for (const Value& m : messages) add_bubble(m);
  if (SceneTree* t = tree()) {
    // The new rows have no size until the next layout, so the scroll waits one frame. The list may
    // be destroyed in the meantime, hence the reference that is tested before use. Outside a tree
    // there is no frame to wait for and the scroll is left out.
    NodeRef<ScrollContainer> scroll = list_scroll_->ref<ScrollContainer>();
    t->call_next_frame(list_scroll_, [scroll] {
      if (scroll) scroll->scroll_to_bottom();
    });
  }
}

void SocialPage::add_bubble(const Value& m) {
  // A message without the flag is shown as the other side's.
  const bool mine = read_bool(m, "mine", false);
  auto* row = bubbles_->make_child<HBoxContainer>("Row");
  // A row clips its contents, so the renderer skips it whole once it is
  // scrolled out of the list.
  row->set_clip_contents(true);
  row->set_alignment(mine ? BoxAlign::End : BoxAlign::Begin);
  row->set_mouse_filter(MouseFilter::Ignore);
  auto* bubble = row->make_child<PanelContainer>(mine ? "Mine" : "Theirs");
  bubble->set_mouse_filter(MouseFilter::Ignore);
  const float width = compact_ ? BUBBLE_MIN.x - 120 : BUBBLE_MIN.x;
  auto* plate = bubble->make_child<TextureRect>("Plate", ctx_.theme->tex("hg_chat_partner"));
  plate->set_ignore_texture_size(true);
  plate->set_stretch(Stretch::Scale);
  plate->set_mouse_filter(MouseFilter::Ignore);
  // Sets the smallest size of a bubble; a longer text makes the container grow, and the plate
  // stretches with it.
  plate->set_custom_minimum_size({width, BUBBLE_MIN.y});
  plate->set_flip(mine, false);
  if (mine) plate->set_self_modulate(MINE_TINT);
  auto* margins = bubble->make_child<MarginContainer>("Margins");
  margins->set_margins(22, 16, 22, 34);
  margins->set_mouse_filter(MouseFilter::Ignore);
  auto* column = margins->make_child<VBoxContainer>("Column");
  column->set_spacing(2);
  Label* from = ModalFrame::shown_as_is(*ctx_.theme, column, read_text(m, "from"), 22, "lilita_one", mine ? MINE_NAME : THEIR_NAME, 0);
  from->set_name("From");
  const std::string emote = read_text(m, "emote");
  // Only the catalogue's ids name a picture.
  if (!emote.empty() && ctx_.emotes && ctx_.emotes->known(emote)) {
    auto* face = column->make_child<TextureRect>("Emote", ctx_.theme->tex("hg_emote_" + emote));
    face->set_ignore_texture_size(true);
    face->set_stretch(Stretch::KeepAspectCentered);
    face->set_custom_minimum_size({72, 72});
    face->set_size_flags_h(kSizeShrinkCenter);
    face->set_mouse_filter(MouseFilter::Ignore);
  } else if (emote.empty()) {
    Label* body =
        ModalFrame::shown_as_is(*ctx_.theme, column, read_text(m, "body"), 22, "lilita_one", UiTheme::TEXT_DARK, 0);
    body->set_name("Body");
    body->set_autowrap(true);
    // A wrapping label needs a width to break its lines at. This follows the bubble's width, so
    // the compact pane wraps 120 sooner.
    body->set_custom_minimum_size({width - 36, 0});
  }
  const std::string stamp = stamp_of(read_text(m, "at"));
  if (!stamp.empty()) {
    Label* at = ModalFrame::shown_as_is(*ctx_.theme, column, stamp, 16, "lilita_one", STAMP, 0);
    at->set_name("At");
    at->set_align(HAlign::Right, VAlign::Center);
  }
}

}  // namespace vh::client
