/*
 * Shows friends and squads in a folding column on the left, beside a pane for the open
 * conversation, and turns presses into actions for the host. Data comes in through show_social and
 * show_squads, which keep a copy in friends_ and sections_ and rebuild the rows from it; the
 * lookups and the two windows read those copies later. An open thread, squad or picker is checked
 * against each new list and closed once its subject is gone. build has to run before the rest, and
 * clear_account resets the page when the account goes.
 */
#include "client/pages/SocialPage.h"

#include <algorithm>

#include "client/cosmetics/KingAvatar.h"
#include "client/kit/UiTheme.h"
#include "client/pages/ModalFrame.h"
#include "client/pages/SquadLeaveWindow.h"
#include "client/pages/SquadPickerWindow.h"
#include "client/services/I18n.h"
#include "core/Credentials.h"
#include "core/TextFormat.h"
#include "platform/ColorRect.h"
#include "platform/HBoxContainer.h"
#include "platform/SceneTree.h"
#include "platform/UiScale.h"

namespace vh::client {

using namespace vh::ui;

namespace {

constexpr Color WOOD_BAR{122 / 255.0f, 60 / 255.0f, 28 / 255.0f, 1};
constexpr Color NOTE{0.86f, 0.9f, 1, 1};
constexpr Color STATUS{0.78f, 0.84f, 1, 1};
constexpr float ROW_HEIGHT = 88;

// Gives the array under key, or one shared empty array when the key is missing or holds something
// else. Callers can therefore loop over the result or ask its size without a check. The reference
// points into v, so v must outlive it.
const Value& array_at(const Value& v, const char* key) {
  static const Value empty = Value::array();
  const Value& a = member(v, key);
  return a.is_array() ? a : empty;
}

std::string lower(std::string s) {
  // Works byte by byte, so a letter that takes several bytes in UTF-8 is not converted as a
  // letter. The lambda takes unsigned char because std::tolower is undefined for negative values
  // other than EOF, which a plain char can hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

/// The king source a friend row shows: "king", else "skin", else "".
Value row_king(const Value& entry) {
  // A null "king" falls through to "skin"; the empty text at the end means that callers always get
  // a non-null value.
  const Value& king = member(entry, "king");
  if (!king.is_null()) return king;
  const Value& skin = member(entry, "skin");
  return skin.is_null() ? Value("") : skin;
}

/// An unread badge at the top right corner of `row`, when there is one.
void add_badge(UiTheme& theme, Control* row, int64_t unread) {
  // badge_text decides whether there is a badge at all: nothing is added to the row for a count of
  // 0 or less.
  const std::string text = SocialPage::badge_text(unread);
  if (text.empty()) return;
  Control* pill = row->add(theme.pill(text, {0, 0}, 34, 17));
  pill->set_name("Unread");
  pill->set_anchors(1, 0, 1, 0);
  // Both horizontal anchors sit on the right edge, so the badge follows the row's width: it spans
  // from 34 to 6 units left of that edge and from y 2 to y 36.
  pill->set_offsets(-34, 2, -6, 36);
  if (auto* value = pill->find<Label>("Value")) value->set_auto_translate(false);
}

/// The interface click of the kit, for the page's own picture presses.
void play_click(UiTheme& theme) {
  // The kit may have no click sound set, and calling an empty function would throw.
  if (const auto& click = theme.click_sound()) click();
}

TextureButton* picture_button(UiTheme& theme, Control* parent, const std::string& name, const std::string& art,
                              float side, const std::string& tooltip) {
  // The parent owns the button; the returned pointer is for connecting and placing it. The side is
  // set both as minimum size, which a box container goes by, and as size, for a parent that does
  // not arrange its children.
  auto* b = parent->make_child<TextureButton>(name, theme.tex(art));
  b->set_ignore_texture_size(true);
  b->set_stretch(Stretch::KeepAspectCentered);
  b->set_custom_minimum_size({side, side});
  b->set_size({side, side});
  b->set_size_flags_v(kSizeShrinkCenter);
  b->set_tooltip(tooltip);
  b->set_hand_cursor(true);
  return b;
}

}  // namespace

// --- the vocabulary --------------------------------------------------------------------------

const std::vector<std::string>& SocialPage::QUICK_CHAT() {
  static const std::vector<std::string> phrases{"Bien joué !",          "Merci !",
                                                "On en refait une ?",   "Salut !",
                                                "Je suis en partie, j'arrive.", "Rejoins mon salon privé.",
                                                "Bonne chance !"};
  return phrases;
}

std::string SocialPage::status_text(const I18n& i18n, const std::string& key) {
  static const std::map<std::string, std::string> texts{{"offline", "Hors ligne"},
                                                        {"online", "En ligne"},
                                                        {"queued", "Cherche une partie"},
                                                        {"ranked", "Dans une partie ranked"},
                                                        {"friendly", "Dans une partie amicale"},
                                                        {"training", "À l'entraînement"}};
  // An unknown status key reads as offline, so a state that the table does not list still gives a
  // row some text.
  auto it = texts.find(key);
  return i18n.t(it == texts.end() ? texts.at("offline") : it->second);
}

std::string SocialPage::badge_text(int64_t unread) {
  // Examples: 0 gives no text, 9 gives "9" and 10 gives "9+", which keeps the badge at two
  // characters.
  if (unread <= 0) return "";
  return unread > 9 ? "9+" : std::to_string(unread);
}

std::string SocialPage::stamp_of(const std::string& at) {
  // Cuts the hour and minute out of a timestamp by position: the text after the first 'T', up to a
  // second 'T' if there is one, shortened to five characters. "T14:32:10" gives "14:32". Without a
  // 'T', or with fewer than five characters after it, the result is empty. The hour is shown as
  // written, with no change of time zone.
  const size_t t = at.find('T');
  if (t == std::string::npos) return "";
  const size_t next = at.find('T', t + 1);
  const std::string piece = at.substr(t + 1, next == std::string::npos ? std::string::npos : next - t - 1);
  return piece.size() >= 5 ? piece.substr(0, 5) : "";
}

std::vector<Value> SocialPage::picker_candidates(const Value& friends_list, const Value& squad,
                                                 const std::string& filter) {
  // Keeps the friends who are not yet in the squad and whose pseudo contains the filter, in the
  // order of the friends list. Members are matched by exact pseudo, while the filter is trimmed
  // and compared in lower case: " AN " finds "Joanna". An empty filter lets everyone through, and
  // an empty squad excludes nobody.
  std::vector<std::string> members;
  for (const Value& m : array_at(squad, "members")) members.push_back(read_text(m, "pseudo"));
  const std::string wanted = lower(trim_spaces(filter));
  std::vector<Value> out;
  for (const Value& f : array_at(friends_list, "friends")) {
    const std::string pseudo = read_text(f, "pseudo");
    if (std::find(members.begin(), members.end(), pseudo) != members.end()) continue;
    if (!wanted.empty() && lower(pseudo).find(wanted) == std::string::npos) continue;
    out.push_back(f);
  }
  return out;
}

SocialPage::LeaveCase SocialPage::leave_case(const I18n& i18n, const Value& squad) {
  const std::string name = read_text(squad, "name");
  const bool leader = read_bool(squad, "is_leader", false);
  // A squad without a members list also counts as alone, since array_at then gives an empty array.
  const bool alone = array_at(squad, "members").size() <= 1;
  // The two flags that follow the text say whether to offer quitting and removing. A leader who is
  // alone can only remove, a leader with teammates can do both, and anyone else can only quit. The
  // lone leader is tested first because the next test would catch that case too.
  if (leader && alone)
    return {format_text(i18n.t("Supprimer « %s » ? Tu es seul dedans : l'équipe disparaît."), {name}), false, true};
  if (leader)
    return {format_text(i18n.t("« %s » : QUITTER passe la couronne à un coéquipier, SUPPRIMER efface l'équipe pour "
                                "tout le monde."),
                        {name}),
            true, true};
  return {format_text(i18n.t("Quitter « %s » ? Tu pourras y être réinvité par le chef."), {name}), true, false};
}

bool SocialPage::thread_changed(const Value& messages, int64_t drawn_count, const Value& drawn_last) {
  // Compares the count and then the last message, not the whole thread. If the list keeps its
  // length while an old message drops off and a new one arrives, the last message differs and the
  // thread counts as changed. An edit to an older message alone goes unnoticed. No messages
  // against a drawn count of 0 and a null last is no change.
  const int64_t count = messages.is_array() ? static_cast<int64_t>(messages.size()) : 0;
  if (count != drawn_count) return true;
  const Value last = count > 0 ? messages.back() : Value();
  return last != drawn_last;
}

// --- building --------------------------------------------------------------------------------

SocialPage::SocialPage(ClientContext& ctx) : Control("SocialPage"), ctx_(ctx) {
  set_anchors_preset(Preset::FullRect);
  set_mouse_filter(MouseFilter::Ignore);
}

void SocialPage::build() {
  if (built_) return;
  // Set at the start, because layout_changed at the end of this method returns early while the
  // flag is false.
  built_ = true;
  // A hidden parent for rows taken off their list. retire_rows moves them here and queues them for
  // freeing, which empties the list at once. It has to exist before anything redraws rows.
  retired_ = make_child<Control>("Retired");
  retired_->hide();
  build_backdrop();
  build_column();
  build_pane();
  picker_ = make_child<SquadPickerWindow>(ctx_);
  // The squad is read from picker_squad_ at the time of the press, so open_invite must have set it
  // before a friend can be picked.
  picker_->picked.connect([this](const std::string& pseudo) {
    action.emit("squad_add", Value{{"id", picker_squad_}, {"pseudo", pseudo}});
  });
  picker_->filter_changed.connect([this] { draw_picker(); });
  picker_->close_pressed.connect([this] { close_invite(); });
  leave_ = make_child<SquadLeaveWindow>(ctx_);
  // Both answers act on the squad that is open when the button is pressed; the window itself is
  // given no id.
  leave_->quit_pressed.connect([this] { action.emit("squad_leave", Value(open_squad_)); });
  leave_->remove_pressed.connect([this] { action.emit("squad_disband", Value(open_squad_)); });
  // Brings the bodies and arrows in line with the starting values in folded_.
  for (const char* key : {"friends", "2", "3"}) apply_fold(key);
  set_composing(false);
  draw_thread(Value::array());
  // No real count equals -1, so the next thread_changed against it reports a change even for an
  // empty thread.
  drawn_count_ = -1;
  layout_changed();
}

void SocialPage::build_backdrop() {
  // The backdrop is added before the column and the pane, so they are drawn over it. Each piece
  // ignores the mouse and leaves presses to the controls of the page.
  auto* bg = make_child<TextureRect>("Backdrop", ctx_.theme->tex("hg_chat_bg"));
  bg->set_stretch(Stretch::Tile);
  bg->set_ignore_texture_size(true);
  bg->set_anchors_preset(Preset::FullRect);
  bg->set_mouse_filter(MouseFilter::Ignore);
  auto* top = make_child<TextureRect>("Top", ctx_.theme->tex("hg_chat_top"));
  top->set_stretch(Stretch::Scale);
  top->set_ignore_texture_size(true);
  top->set_anchors(0, 0, 1, 0);
  top->set_offsets(0, 0, 0, 28);
  top->set_mouse_filter(MouseFilter::Ignore);
  auto* bottom = make_child<TextureRect>("Bottom", ctx_.theme->tex("hg_chat_bottom"));
  bottom->set_stretch(Stretch::Scale);
  bottom->set_ignore_texture_size(true);
  bottom->set_anchors(0, 1, 1, 1);
  bottom->set_offsets(0, -28, 0, 0);
  bottom->set_mouse_filter(MouseFilter::Ignore);
  for (const bool left : {true, false}) {
    auto* bar = make_child<ColorRect>(left ? "WoodLeft" : "WoodRight", WOOD_BAR);
    // Left and right anchors are equal, so each bar keeps a width of 14 units while its height
    // follows the page.
    bar->set_anchors(left ? 0.0f : 1.0f, 0, left ? 0.0f : 1.0f, 1);
    bar->set_offsets(left ? 0.0f : -14.0f, 0, left ? 14.0f : 0.0f, 0);
    bar->set_mouse_filter(MouseFilter::Ignore);
  }
}

SocialPage::Section& SocialPage::add_section(const std::string& key, const std::string& title,
                                             const std::string& plus_tip) {
  // Builds a header that folds its section, and an empty body below it. The caller has to set
  // rows, which stays unset here, because show_social and show_squads fill rows and not body. The
  // key must also be present in folded_, otherwise toggle_section ignores the presses.
  Section& s = sections_ui_[key];
  auto* header = column_box_->make_child<Control>("Header");
  header->set_custom_minimum_size({0, 64});
  header->set_mouse_filter(MouseFilter::Stop);
  header->set_hand_cursor(true);
  auto* plate = header->add(ctx_.theme->plate(true));
  plate->set_anchors_preset(Preset::FullRect);
  s.arrow = header->add(ctx_.theme->sprite("hg_triangle", {14, 18}, {34, 28}));
  s.title = header->add(ctx_.theme->label(title, 28, "luckiest_guy", kWhite, 5));
  s.title->set_auto_translate(false);
  s.title->set_anchors(0, 0, 1, 1);
  // Leaves room on both sides: the arrow ends at x 48 and the plus begins 60 units from the right
  // edge.
  s.title->set_offsets(58, 0, -70, 0);
  s.title->set_align(HAlign::Left, VAlign::Center);
  s.plus = picture_button(*ctx_.theme, header, "Plus", "hg_plus", 48, plus_tip);
  s.plus->set_anchors(1, 0.5f, 1, 0.5f);
  s.plus->set_offsets(-60, -24, -12, 24);
  // The key is captured by value because the handler lives longer than this call.
  header->gui_input_signal.connect([this, key](const InputEvent& ev, bool& used) {
    if (!ev.is_press(kButtonLeft)) return;
    used = true;
    play_click(*ctx_.theme);
    toggle_section(key);
  });
  s.header = header;
  s.body = column_box_->make_child<VBoxContainer>("Body");
  s.body->set_spacing(6);
  s.body->set_size_flags_h(kSizeFill | kSizeExpand);
  s.body->set_mouse_filter(MouseFilter::Ignore);
  return s;
}

void SocialPage::build_column() {
  column_ = make_child<ScrollContainer>("Column");
  column_->set_scroll_modes(false, true);
  column_box_ = column_->make_child<VBoxContainer>("Sections");
  column_box_->set_spacing(8);
  column_box_->set_size_flags(kSizeFill | kSizeExpand, kSizeFill);
  // AMIS: the search, then its rows.
  Section& friends = add_section("friends", format_text(ctx_.i18n->t("AMIS (%d/%d)"), {int64_t{0}, FRIENDS_MAX}),
                                 "Ajouter");
  // This plus sends no request; it points the player to the search field, with the text already
  // translated for the toast.
  friends.plus->pressed.connect(
      [this] { action.emit("toast", Value(ctx_.i18n->t("Cherche un pseudo ou un code ami à gauche"))); });
  auto* search = friends.body->make_child<HBoxContainer>("Search");
  search->set_spacing(8);
  search->set_custom_minimum_size({0, 58});
  Control* field = search->add(ctx_.theme->field("Pseudo ou code ami…", 340, 58));
  field->set_size_flags_h(kSizeFill | kSizeExpand);
  // The kit's field wraps the real line edit, which is looked up by name so that the page can read
  // and clear its text.
  search_ = field->find<LineEdit>("Edit");
  search_->set_anchors(0, 0, 1, 1);
  search_->set_offsets(44, 6, -12, -6);
  search_->set_max_length(64);
  search_->text_submitted.connect([this](const std::string&) { submit_search(); });
  search_ok_ = search->add(ctx_.theme->plate_button("OK", 24));
  search_ok_->set_custom_minimum_size({80, 58});
  search_ok_->pressed.connect([this] { submit_search(); });
  search_row_ = search;
  // The friends get a box of their own under the search, so that retiring the rows on each update
  // leaves the search field and its text alone.
  friends.rows = friends.body->make_child<VBoxContainer>("Rows");
  friends.rows->set_spacing(6);
  // DUOS and TRIOS.
  for (const int64_t size : {int64_t{2}, int64_t{3}}) {
    // The size doubles as the section key, "2" or "3"; show_squads and clear_account build the
    // same key from the size to find the section again.
    const std::string key = std::to_string(size);
    Section& s = add_section(key, format_text(ctx_.i18n->t(size == 2 ? "DUOS (%d/%d)" : "TRIOS (%d/%d)"),
                                              {int64_t{0}, SQUADS_MAX}),
                             "Créer une équipe");
    s.plus->pressed.connect([this, size] { action.emit("squad_create", Value(size)); });
    // Without a search field there is nothing to protect, so the rows go straight into the body.
    s.rows = s.body;
  }
}

void SocialPage::layout_changed() {
  if (!built_) return;
  const Window* window = tree() ? &tree()->window() : nullptr;
  compact_ = UiScale::compact(window);
  // Outside a tree there is no window to measure, and the design size stands in.
  const Vec2 view = window ? UiScale::viewport(window) : UiScale::DESIGN;
  // The column along the left edge under the back flag; the pane beside it.
  column_->set_anchors(0, 0, 0, 1);
  column_->set_offsets(18, 108, 18 + COLUMN_WIDTH, -34);
  pane_->set_anchors(0, 0, 1, 1);
  // The pane begins 16 units right of the column and stretches with the page, while the column
  // keeps its width.
  pane_->set_offsets(18 + COLUMN_WIDTH + 16, 34, -26, -34);
  place_pane();
  picker_->fit(view.x);
  UiScale::fit_modal(leave_->panel());
}

// --- the fold --------------------------------------------------------------------------------

const SocialPage::Section* SocialPage::section(const std::string& key) const {
  // Looks up without inserting, so the accessors below give null for an unknown key or before
  // build.
  auto it = sections_ui_.find(key);
  return it == sections_ui_.end() ? nullptr : &it->second;
}

Label* SocialPage::section_title(const std::string& key) const {
  const Section* s = section(key);
  return s ? s->title : nullptr;
}

VBoxContainer* SocialPage::section_rows(const std::string& key) const {
  const Section* s = section(key);
  return s ? s->rows : nullptr;
}

TextureButton* SocialPage::section_plus(const std::string& key) const {
  const Section* s = section(key);
  return s ? s->plus : nullptr;
}

Control* SocialPage::section_header(const std::string& key) const {
  const Section* s = section(key);
  return s ? s->header : nullptr;
}

void SocialPage::toggle_section(const std::string& key) {
  auto it = folded_.find(key);
  // A key without an entry is ignored and not added to the map.
  if (it == folded_.end()) return;
  it->second = !it->second;
  apply_fold(key);
}

bool SocialPage::folded(const std::string& key) const {
  auto it = folded_.find(key);
  return it != folded_.end() && it->second;
}

void SocialPage::apply_fold(const std::string& key) {
  auto it = sections_ui_.find(key);
  if (it == sections_ui_.end()) return;
  const bool fold = folded(key);
  // The body holds the search field too, which folds with the friends.
  it->second.body->set_visible(!fold);
  // The arrow is flipped vertically while the section is folded.
  it->second.arrow->set_flip(false, fold);
}

// --- search ----------------------------------------------------------------------------------

std::string SocialPage::search_text() const { return trim_spaces(search_->text()); }

void SocialPage::clear_search() { search_->set_text(""); }

void SocialPage::submit_search() {
  // Spaces around the text are dropped, and a blank field sends nothing. The text stays in the
  // field after sending; clear_search empties it.
  const std::string text = search_text();
  if (!text.empty()) action.emit("friend_request", Value(text));
}

// --- rows ------------------------------------------------------------------------------------

void SocialPage::retire_rows(Node* list) {
  while (list->child_count() > 0) retired_->add_child(list->child(0)->detach())->queue_free();
}

Label* SocialPage::add_note(VBoxContainer* rows, const std::string& text, bool translated) {
  Label* l = rows->add(ctx_.theme->label(text, 22, "lilita_one", NOTE, 3));
  l->set_name("Note");
  // Pass translated as false for text that has been translated and filled in already, such as the
  // count of blocked players, so the label does not look it up again.
  l->set_auto_translate(translated);
  l->set_autowrap(true);
  l->set_custom_minimum_size({0, 44});
  l->set_align(HAlign::Left, VAlign::Center);
  return l;
}

Control* SocialPage::add_row(VBoxContainer* rows, const char* kind, const std::string& pseudo, float height,
                             float indent) {
  auto* row = rows->make_child<Control>(kind);
  row->set_clip_contents(true);  // skipped whole once scrolled out of the column
  row->set_custom_minimum_size({0, height});
  row->set_mouse_filter(MouseFilter::Stop);
  row->set_hand_cursor(true);
  auto* plate = row->add(ctx_.theme->plate(true));
  plate->set_anchors_preset(Preset::FullRect);
  // The indent moves only the plate; the row itself keeps its full width and takes presses there
  // too.
  plate->set_offsets(indent, 0, 0, 0);
  plate->set_self_modulate(Color{0.75f, 0.82f, 1, 0.9f});
  row->gui_input_signal.connect([this, pseudo](const InputEvent& ev, bool& used) {
    if (!ev.is_press(kButtonLeft)) return;
    used = true;
    // The pseudo was captured by value, so the press still names the right player after the lists
    // have been replaced.
    action.emit("open_player", Value(pseudo));
  });
  return row;
}

void SocialPage::add_friend_row(const char* kind, const Value& entry) {
  const std::string pseudo = read_text(entry, "pseudo");
  const std::string kind_name = kind;
  // The kind picks the layout as well as the buttons. "Blocked" rows are lower and have neither
  // avatar nor dot, "Friend" and "Outgoing" rows have a second line, and a kind other than the
  // three tested below gets the unblock button.
  const bool blocked = kind_name == "Blocked";
  Control* row = add_row(sections_ui_["friends"].rows, kind, pseudo, blocked ? 64.0f : ROW_HEIGHT);
  const Value king = row_king(entry);
  // Remembers the king for each pseudo drawn here; clear_account empties the map.
  kings_[pseudo] = king;
  float x = 14;
  if (!blocked) {
    Control* avatar = row->add(ctx_.kings->framed_avatar(*ctx_.theme, king, read_whole(entry, "level", 0), 70));
    avatar->set_name("Avatar");
    // A 70 unit avatar at y 9 is centred in the 88 unit row (9 + 70 + 9). The dot, from (62, 58)
    // to (82, 78), sits on its bottom right corner, and the text starts clear of both at x 92.
    avatar->set_position({10, 9});
    auto* dot = row->add(ctx_.theme->sprite(read_bool(entry, "online", false) ? "hg_online" : "hg_offline", {62, 58}, {20, 20}));
    dot->set_name("Dot");
    x = 92;
  }
  const bool two_lines = kind_name == "Friend" || kind_name == "Outgoing";
  Label* name = ModalFrame::shown_as_is(*ctx_.theme, row, pseudo.empty() ? "—" : pseudo, 26, "lilita_one", kWhite, 4);
  name->set_name("Pseudo");
  // With two lines the name takes the upper 55 percent of the row and the status the rest; with
  // one line the name is centred over the full height.
  name->set_anchors(0, 0, 1, two_lines ? 0.55f : 1.0f);
  name->set_offsets(x, two_lines ? 8.0f : 0.0f, -120, 0);
  name->set_align(HAlign::Left, VAlign::Center);
  name->set_overrun(Overrun::Ellipsis);
  if (two_lines) {
    const std::string second =
        kind_name == "Friend" ? status_text(*ctx_.i18n, read_text(entry, "status", "offline")) : ctx_.i18n->t("demande envoyée");
    Label* status = ModalFrame::shown_as_is(*ctx_.theme, row, second, 18, "lilita_one", STATUS, 3);
    status->set_name("Status");
    status->set_anchors(0, 0.55f, 1, 1);
    status->set_offsets(x, -4, -120, -8);
    status->set_align(HAlign::Left, VAlign::Center);
  }
  auto* buttons = row->make_child<HBoxContainer>("Buttons");
  buttons->set_spacing(8);
  buttons->set_alignment(BoxAlign::End);
  buttons->set_anchors(1, 0, 1, 1);
  buttons->set_offsets(-150, 0, -14, 0);
  buttons->set_mouse_filter(MouseFilter::Ignore);
  const int64_t id = read_whole(entry, "id", 0);
  if (kind_name == "Incoming") {
    picture_button(*ctx_.theme, buttons, "Accept", "hg_accept", 50, "Accepter")->pressed.connect([this, id] {
      action.emit("friend_accept", Value(id));
    });
    // Refusing a request, and cancelling one further down, both use the "friend_remove" action;
    // the id tells the host which entry is meant.
    picture_button(*ctx_.theme, buttons, "Refuse", "hg_refuse", 50, "Refuser")->pressed.connect([this, id] {
      action.emit("friend_remove", Value(id));
    });
  } else if (kind_name == "Friend") {
    if (read_bool(entry, "favourite", false)) {
      auto* star = buttons->add(ctx_.theme->sprite("hg_fav_on", {0, 0}, {34, 34}));
      star->set_name("Star");
      star->set_custom_minimum_size({34, 34});
      star->set_size_flags_v(kSizeShrinkCenter);
    }
    // Writing is handled by the page itself through open_thread, unlike the other buttons here,
    // which emit an action directly.
    picture_button(*ctx_.theme, buttons, "Write", "hg_chat_icon", 52, "Écrire")->pressed.connect([this, pseudo] {
      open_thread(pseudo);
    });
    add_badge(*ctx_.theme, row, read_whole(entry, "unread", 0));
  } else if (kind_name == "Outgoing") {
    TextureButton* cancel = buttons->add(ctx_.theme->close_button(48));
    cancel->set_name("Cancel");
    cancel->set_tooltip("Annuler la demande");
    cancel->set_size_flags_v(kSizeShrinkCenter);
    cancel->pressed.connect([this, id] { action.emit("friend_remove", Value(id)); });
  } else {
    Button* unblock = buttons->add(ctx_.theme->plate_button("DÉBLOQUER", 18));
    unblock->set_name("Unblock");
    unblock->set_custom_minimum_size({136, 48});
    unblock->set_size_flags_v(kSizeShrinkCenter);
    // Widens the button box from 136 to 160 units, so the 136 unit button has some slack.
    buttons->set_offsets(-170, 0, -10, 0);
    unblock->pressed.connect([this, id] { action.emit("unblock", Value(id)); });
  }
}

void SocialPage::show_social(const Value& data) {
  if (!built_) return;
  const bool empty = !data.is_object() || data.empty();
  // An empty or non-object answer leaves the previous list in friends_, which is why clear_account
  // resets it separately.
  if (!empty) friends_ = data;
  Section& s = sections_ui_["friends"];
  retire_rows(s.rows);
  const Value& list = empty ? Value::object() : data;
  // The limit comes from the data and falls back to FRIENDS_MAX. Three friends with a max of 50
  // read "AMIS (3/50)"; requests and blocked players are not counted.
  s.title->set_text(format_text(ctx_.i18n->t("AMIS (%d/%d)"),
                                {static_cast<int64_t>(array_at(list, "friends").size()),
                                 read_whole(list, "max", FRIENDS_MAX)}));
  if (empty) {
    add_note(s.rows, "Connecte-toi pour gérer tes amis.");
    return;
  }
  // A thread with someone who is no longer a friend is closed before the rows are drawn.
  if (!open_pseudo_.empty()) {
    bool still = false;
    for (const Value& f : array_at(data, "friends")) still = still || read_text(f, "pseudo") == open_pseudo_;
    if (!still) close_thread();
  }
  const Value& incoming = array_at(data, "incoming");
  const Value& friends = array_at(data, "friends");
  const Value& outgoing = array_at(data, "outgoing");
  const Value& blocked = array_at(data, "blocked");
  if (incoming.empty() && friends.empty() && outgoing.empty() && blocked.empty()) {
    add_note(s.rows, "Aucun ami pour l'instant : ajoute un joueur par son pseudo ou son code.");
    return;
  }
  // The candidates are taken from friends_, which has just changed, so an open picker is drawn
  // again.
  if (picker_->visible()) draw_picker();
  if (!incoming.empty()) add_note(s.rows, "nouvelle(s) demande(s)");
  // Requests that wait for an answer come first, then friends, sent requests and blocked players;
  // within each group the order of the data is kept.
  for (const Value& e : incoming) add_friend_row("Incoming", e);
  for (const Value& e : friends) add_friend_row("Friend", e);
  for (const Value& e : outgoing) add_friend_row("Outgoing", e);
  if (!blocked.empty()) {
    add_note(s.rows, format_text(ctx_.i18n->t("BLOQUÉS (%d)"), {static_cast<int64_t>(blocked.size())}), false);
    for (const Value& e : blocked) add_friend_row("Blocked", e);
  }
}

// --- squads ----------------------------------------------------------------------------------

const Value* SocialPage::find_squad(int64_t squad_id) const {
  // 0 stands for no squad, and read_whole also gives 0 for an entry without an id, so a search for
  // 0 must not match one. The pointer returned leads into sections_ and is valid until the next
  // show_squads or clear_account replaces it.
  if (squad_id == 0) return nullptr;
  for (const Value& sec : sections_)
    for (const Value& sq : array_at(sec, "squads"))
      if (read_whole(sq, "id", 0) == squad_id) return &sq;
  return nullptr;
}

void SocialPage::add_squad_tab(VBoxContainer* rows, const Value& squad) {
  const int64_t id = read_whole(squad, "id", 0);
  // The test against 0 keeps a squad without an id from looking open while open_squad_ is 0.
  const bool open = id != 0 && id == open_squad_;
  auto* tab = rows->make_child<Control>("Tab");
  tab->set_custom_minimum_size({0, 72});
  tab->set_mouse_filter(MouseFilter::Stop);
  tab->set_hand_cursor(true);
  tab->gui_input_signal.connect([this, id](const InputEvent& ev, bool& used) {
    if (!ev.is_press(kButtonLeft)) return;
    used = true;
    open_squad(id);
  });
  auto* art = tab->make_child<TextureRect>("Art", ctx_.theme->tex(open ? "hg_squad_tab_on" : "hg_squad_tab"));
  art->set_ignore_texture_size(true);
  art->set_stretch(Stretch::Scale);
  art->set_anchors_preset(Preset::FullRect);
  art->set_mouse_filter(MouseFilter::Ignore);
  auto* arrow = tab->add(ctx_.theme->sprite("hg_triangle", {16, 22}, {30, 26}));
  arrow->set_name("Arrow");
  // Flipped while the squad is closed, the same sense as the arrow of a folded section.
  arrow->set_flip(false, !open);
  Label* name =
      ModalFrame::shown_as_is(*ctx_.theme, tab, upper(read_text(squad, "name")), 26, "luckiest_guy", kWhite, 5);
  name->set_name("Name");
  name->set_anchors(0, 0, 1, 1);
  name->set_offsets(56, 0, -130, 0);
  name->set_align(HAlign::Left, VAlign::Center);
  name->set_overrun(Overrun::Ellipsis);
  const bool complete = read_bool(squad, "complete", false);
  // The chip names the mode once the squad is complete and shows "-" until then; a complete squad
  // without a mode is shown as "2v2".
  auto* chip = tab->make_child<TextureRect>("Chip", ctx_.theme->tex(complete ? "hg_btn_red_empty" : "hg_plate_small"));
  chip->set_ignore_texture_size(true);
  chip->set_stretch(Stretch::Scale);
  chip->set_anchors(1, 0.5f, 1, 0.5f);
  chip->set_offsets(-124, -22, -44, 22);
  chip->set_mouse_filter(MouseFilter::Ignore);
  Label* chip_text = ModalFrame::shown_as_is(
      *ctx_.theme, chip, complete ? upper(ctx_.i18n->t(UiTheme::mode_ranked(read_text(squad, "mode", "2v2")))) : "-",
      18, "lilita_one", kWhite, 3);
  chip_text->set_name("Mode");
  chip_text->set_anchors_preset(Preset::FullRect);
  chip_text->set_align(HAlign::Center, VAlign::Center);
  add_badge(*ctx_.theme, tab, read_whole(squad, "unread", 0));
}

void SocialPage::add_member_row(VBoxContainer* rows, const Value& squad, const Value& m) {
  constexpr float INDENT = 34;
  const std::string pseudo = read_text(m, "pseudo");
  Control* row = add_row(rows, "Member", pseudo, 80, INDENT);
  Control* avatar = row->add(ctx_.kings->framed_avatar(*ctx_.theme, member(m, "king"), read_whole(m, "level", 0), 64));
  avatar->set_name("Avatar");
  // The avatar starts 8 units inside the indented plate and is centred in the 80 unit row (8 + 64
  // + 8). It ends at x 106, and the texts start at x 118.
  avatar->set_position({INDENT + 8, 8});
  if (read_bool(m, "leader", false)) {
    auto* crown = row->add(ctx_.theme->sprite("hg_crown_leader", {INDENT + 22, 0}, {36, 27}));
    crown->set_name("Crown");
  }
  Label* name = ModalFrame::shown_as_is(*ctx_.theme, row, pseudo.empty() ? "—" : pseudo, 24, "lilita_one", kWhite, 4);
  name->set_name("Pseudo");
  name->set_anchors(0, 0, 1, 0.55f);
  name->set_offsets(INDENT + 84, 6, -70, 0);
  name->set_align(HAlign::Left, VAlign::Center);
  name->set_overrun(Overrun::Ellipsis);
  Label* status = ModalFrame::shown_as_is(*ctx_.theme, row, status_text(*ctx_.i18n, read_text(m, "status", "offline")),
                                          17, "lilita_one", STATUS, 3);
  status->set_name("Status");
  status->set_anchors(0, 0.55f, 1, 1);
  status->set_offsets(INDENT + 84, -4, -70, -6);
  status->set_align(HAlign::Left, VAlign::Center);
  // The button to exclude someone appears when the player leads the squad, and not on the player's
  // own row. A member without a "me" flag is treated as another player.
  if (read_bool(squad, "is_leader", false) && !read_bool(m, "me", false)) {
    const int64_t id = read_whole(squad, "id", 0);
    TextureButton* kick = row->add(ctx_.theme->close_button(46));
    kick->set_name("Kick");
    kick->set_tooltip("Exclure de l'équipe");
    kick->set_anchors(1, 0.5f, 1, 0.5f);
    kick->set_offsets(-60, -23, -14, 23);
    kick->pressed.connect([this, id, pseudo] { action.emit("squad_kick", Value{{"id", id}, {"pseudo", pseudo}}); });
  }
}

void SocialPage::add_add_row(VBoxContainer* rows, int64_t squad_id) {
  auto* row = rows->make_child<Control>("AddMember");
  row->set_custom_minimum_size({0, 64});
  // The row does not react to the mouse, unlike member rows; the plus inside it takes the press.
  row->set_mouse_filter(MouseFilter::Ignore);
  TextureButton* plus = picture_button(*ctx_.theme, row, "Add", "hg_plus", 54, "Ajouter un ami à l'équipe");
  plus->set_anchors(0, 0.5f, 0, 0.5f);
  plus->set_offsets(50, -27, 104, 27);
  plus->pressed.connect([this, squad_id] { open_invite(squad_id); });
}

void SocialPage::show_squads(const Value& data) {
  if (!built_) return;
  const bool empty = !data.is_object() || data.empty();
  if (empty) {
    // Only the rows are replaced here. The titles and the stored sections_ stay, and clear_account
    // resets those itself.
    for (const char* key : {"2", "3"}) {
      retire_rows(sections_ui_[key].rows);
      add_note(sections_ui_[key].rows, "Connecte-toi pour jouer en équipe.");
    }
    return;
  }
  // Stored before drawing, since find_squad, used below and by the picker, reads sections_.
  sections_ = array_at(data, "sections");
  bool open_drawn = false;
  for (const Value& sec : sections_) {
    const int64_t size = read_whole(sec, "size", 2);
    // Other sizes have no section on the page, and the lookup with [] on the next line would
    // insert an empty one with null controls. An entry without a size counts as a duo.
    if (size != 2 && size != 3) continue;
    Section& s = sections_ui_[std::to_string(size)];
    retire_rows(s.rows);
    const Value& squads = array_at(sec, "squads");
    s.title->set_text(format_text(ctx_.i18n->t(size == 2 ? "DUOS (%d/%d)" : "TRIOS (%d/%d)"),
                                  {static_cast<int64_t>(squads.size()), read_whole(sec, "max", SQUADS_MAX)}));
    if (squads.empty()) {
      add_note(s.rows, "Aucune équipe : le + en crée une.");
      continue;
    }
    for (const Value& sq : squads) {
      add_squad_tab(s.rows, sq);
      const int64_t id = read_whole(sq, "id", 0);
      // Members are listed under the open squad alone; the other squads show just their tab.
      if (id == 0 || id != open_squad_) continue;
      open_drawn = true;
      for (const Value& m : array_at(sq, "members")) add_member_row(s.rows, sq, m);
      // A missing "complete" flag counts as complete here, so the add row appears only when the
      // data says that there is room.
      if (read_bool(sq, "is_leader", false) && !read_bool(sq, "complete", true)) add_add_row(s.rows, id);
      fill_squad_header(sq);
    }
  }
  // The open squad was not among those drawn, for instance after it was disbanded, so its thread
  // is closed.
  if (open_squad_ != 0 && !open_drawn) close_thread();
  if (picker_squad_ != 0) {
    const Value* sq = find_squad(picker_squad_);
    // Nobody can be added to a squad that is gone or full, so the picker closes; otherwise its
    // list is refreshed, as the members may have changed.
    if (!sq || read_bool(*sq, "complete", false)) {
      close_invite();
    } else {
      draw_picker();
    }
  }
}

// --- the lookups -----------------------------------------------------------------------------

bool SocialPage::favourite_of(const std::string& pseudo) const {
  // Reads the last stored list; a pseudo that is not in it is no favourite.
  for (const Value& f : array_at(friends_, "friends"))
    if (read_text(f, "pseudo") == pseudo) return read_bool(f, "favourite", false);
  return false;
}

std::string SocialPage::squad_mode(int64_t squad_id) const {
  const Value* sq = find_squad(squad_id);
  const std::string mode = sq ? read_text(*sq, "mode") : "";
  // An unknown squad and a squad without a mode both count as "2v2".
  return mode.empty() ? "2v2" : mode;
}

void SocialPage::clear_account() {
  if (!built_) return;
  // The thread and the picker are closed first, so nothing stays open on the old account. The
  // stored copies are then reset by hand, because the two show calls below redraw for empty data
  // without touching them.
  close_thread();
  close_invite();
  friends_ = Value::object();
  sections_ = Value::array();
  kings_.clear();
  clear_search();
  show_social(Value::object());
  show_squads(Value::object());
  for (const int64_t size : {int64_t{2}, int64_t{3}})
    sections_ui_[std::to_string(size)].title->set_text(
        format_text(ctx_.i18n->t(size == 2 ? "DUOS (%d/%d)" : "TRIOS (%d/%d)"), {int64_t{0}, SQUADS_MAX}));
}

// --- the windows -----------------------------------------------------------------------------

void SocialPage::open_invite(int64_t squad_id) {
  // Set before anything is drawn, because draw_picker looks the squad up by this id. If the squad
  // is not found, the title ends without a name.
  picker_squad_ = squad_id;
  const Value* sq = find_squad(squad_id);
  picker_->open(format_text(ctx_.i18n->t("AJOUTER À %s"), {sq ? upper(read_text(*sq, "name")) : ""}));
  draw_picker();
  play_click(*ctx_.theme);
}

void SocialPage::close_invite() {
  // Back to 0, so that show_squads stops refreshing the picker.
  picker_squad_ = 0;
  picker_->hide();
}

void SocialPage::draw_picker() {
  const Value* sq = find_squad(picker_squad_);
  const std::vector<Value> rows = picker_candidates(friends_, sq ? *sq : Value::object(), picker_->filter());
  std::string note;
  // Picks the reason that explains an empty list: no friends at all, then no match for the filter,
  // then all of them already in the squad. The test order matters, because without friends a
  // filter would otherwise get the blame. The note is handed over even when there are rows.
  if (array_at(friends_, "friends").empty()) {
    note = "Ajoute d'abord des amis : le + de la section AMIS.";
  } else if (!trim_spaces(picker_->filter()).empty()) {
    note = "Aucun ami ne correspond.";
  } else {
    note = "Tous tes amis sont déjà dans cette équipe.";
  }
  picker_->draw(rows, note);
}

void SocialPage::_ask_leave() {
  if (open_squad_ == 0) return;
  const Value* sq = find_squad(open_squad_);
  // If the squad cannot be found, the empty object takes the case of an ordinary member, which
  // offers quitting but not removing.
  const LeaveCase c = leave_case(*ctx_.i18n, sq ? *sq : Value::object());
  leave_->ask(c.text, c.quit, c.remove);
  play_click(*ctx_.theme);
}

void SocialPage::close_leave() { leave_->hide(); }

// leave_ is null until build has run, so the question can be asked at any time.
bool SocialPage::leave_asked() const { return leave_ && leave_->visible(); }

}  // namespace vh::client
