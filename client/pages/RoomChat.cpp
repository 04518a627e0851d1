/*
 * Builds the chat's widgets once in the constructor; afterwards the code shows, hides and places
 * them, refreshes their texts, and rebuilds the bubbles. Messages go out through `action` and come
 * back through show_thread(), so a sent line is not drawn until a thread holding it arrives.
 * `rendered_` and `last_message_` describe the thread on screen and let show_thread() skip one
 * that looks the same. Setting `rendered_` to -1 cancels that skip, which opening the panel and
 * sending both do. The chat button's visibility also serves as the "in a room" state that
 * set_open() reads.
 */
#include "client/pages/RoomChat.h"

#include <algorithm>

#include "client/kit/UiTheme.h"
#include "client/services/Emotes.h"
#include "client/services/I18n.h"
#include "core/Credentials.h"
#include "platform/Button.h"
#include "platform/HBoxContainer.h"
#include "platform/MarginContainer.h"
#include "platform/Panel.h"
#include "platform/PanelContainer.h"
#include "platform/SceneTree.h"
#include "platform/TextureRect.h"

namespace vh::client {

using namespace vh::ui;

namespace {

constexpr Color BROWN{0.45f, 0.25f, 0.08f, 1};
constexpr Color BLUE{0.16f, 0.36f, 0.85f, 1};
constexpr Color MINE_SHADE{0.85f, 0.85f, 0.85f, 1};

// The texture's own size is ignored, so the anchors or minimum size set by the caller decide how
// large the picture is. It takes no mouse input, which leaves clicks to the button or field it
// decorates.
TextureRect* picture(UiTheme& theme, Control* parent, const std::string& name, const std::string& art,
                     Stretch stretch) {
  auto* p = parent->make_child<TextureRect>(name, theme.tex(art));
  p->set_ignore_texture_size(true);
  p->set_stretch(stretch);
  p->set_mouse_filter(MouseFilter::Ignore);
  return p;
}

/// An emote id of the catalogue, else "" (a text message).
std::string emote_of(Emotes& emotes, const Value& message) {
  const std::string id = read_text(message, "emote");
  // An id the catalogue does not know also gives "", so add_bubble() then writes the message's
  // body instead of asking for a picture.
  return !id.empty() && emotes.known(id) ? id : "";
}

}  // namespace

// The theme, emotes and translations are kept as references taken from the context's pointers: all
// three must be set and must outlive this control.
RoomChat::RoomChat(const ClientContext& ctx)
    : Control("RoomChat"), theme_(*ctx.theme), emotes_(*ctx.emotes), i18n_(*ctx.i18n) {
  set_anchors_preset(Preset::FullRect);
  // The root spans its whole parent, so it must let the mouse through to what lies beneath.
  set_mouse_filter(MouseFilter::Ignore);
  // The chat button and its badge.
  auto b = theme_.tex_button("hg_lobby_chat_icon", 96);
  b->set_name("ChatButton");
  b->set_tooltip(i18n_.t("Chat du salon"));
  button_ = add(std::move(b));
  button_->pressed.connect([this] { set_open(!is_open()); });
  badge_ = button_->add(theme_.pill("", {70, -6}, 38, 18));
  badge_label_ = badge_->find<Label>("Value");
  // The badge holds a number, not a text to translate. The label is looked up by name, hence the
  // null checks here and in apply_room().
  if (badge_label_) badge_label_->set_auto_translate(false);
  badge_->hide();
  // Hidden until apply_room() reports a room; until then set_open(true) leaves the panel closed.
  button_->hide();

  // The panel: title, close, the bubbles, the field and the emote button.
  panel_ = make_child<Control>("ChatPanel");
  panel_->set_mouse_filter(MouseFilter::Stop);
  auto* plate = panel_->add(theme_.plate());
  plate->set_anchors_preset(Preset::FullRect);
  plate->set_mouse_filter(MouseFilter::Ignore);
  Label* title = panel_->add(theme_.label("CHAT", 34, "luckiest_guy"));
  title->set_anchors(0, 0, 1, 0);
  title->set_offsets(24, 14, -90, 70);
  title->set_align(HAlign::Left, VAlign::Center);
  auto close = theme_.icon_button("hg_close_white", 56, true);
  close->set_name("Close");
  TextureButton* close_b = panel_->add(std::move(close));
  close_b->set_anchors(1, 0, 1, 0);
  close_b->set_offsets(-78, 14, -22, 70);
  close_b->pressed.connect([this] { set_open(false); });
  scroll_ = panel_->make_child<ScrollContainer>("Scroll");
  scroll_->set_scroll_modes(false, true);
  scroll_->set_anchors_preset(Preset::FullRect);
  scroll_->set_offsets(18, 84, -18, -100);
  list_ = scroll_->make_child<VBoxContainer>("Bubbles");
  list_->set_spacing(10);
  list_->set_size_flags(kSizeFill | kSizeExpand, kSizeFill);
  auto* row = panel_->make_child<HBoxContainer>("Compose");
  row->set_anchors(0, 1, 1, 1);
  row->set_offsets(18, -88, -18, -20);
  row->set_spacing(10);
  auto* field_box = row->make_child<Control>("FieldBox");
  field_box->set_size_flags_h(kSizeFill | kSizeExpand);
  field_box->set_mouse_filter(MouseFilter::Pass);
  TextureRect* field_art = picture(theme_, field_box, "Art", "hg_chat_msg", Stretch::Scale);
  field_art->set_anchors_preset(Preset::FullRect);
  if (!field_art->texture()) {
    auto* flat = field_art->make_child<Panel>("Flat");
    flat->set_style(UiTheme::panel_style(Color{1, 1, 1, 0.9f}, 14));
    flat->set_anchors_preset(Preset::FullRect);
    flat->set_mouse_filter(MouseFilter::Ignore);
  }
  field_ = field_box->make_child<LineEdit>("Message");
  field_->set_anchors_preset(Preset::FullRect);
  field_->set_offsets(18, 6, -14, -6);
  field_->set_placeholder(i18n_.t("Écris ton message…"));
  // This limits typing only; send() does not check the length of what it is given.
  field_->set_max_length(MESSAGE_MAX);
  field_->set_font(theme_.font("lilita_one"));
  field_->set_font_size(22);
  field_->set_colors(UiTheme::TEXT_DARK, {0.24f, 0.15f, 0.08f, 0.55f});
  field_->set_style(StyleBox{}, StyleBox{});
  // The signal's text is ignored because send_typed() reads the field itself, to trim it and then
  // empty it.
  field_->text_submitted.connect([this](const std::string&) { send_typed(); });
  // A round plate with a face until the button has art of its own.
  auto emote_button = std::make_unique<TextureButton>("Emotes");
  emote_button->set_name("Emotes");
  emote_button->set_tooltip(i18n_.t("Émoticônes"));
  emote_button->set_custom_minimum_size({68, 68});
  TextureButton* emote_b = row->add(std::move(emote_button));
  emote_button_ = emote_b;
  {
    auto* flat = emote_b->make_child<Panel>("Flat");
    flat->set_style(UiTheme::panel_style(Color{0.16f, 0.3f, 0.75f, 1}, 34));
    flat->set_anchors_preset(Preset::FullRect);
    flat->set_mouse_filter(MouseFilter::Ignore);
  }
  TextureRect* smile = picture(theme_, emote_b, "Smile", "hg_emote_smile", Stretch::KeepAspectCentered);
  // Without that face, the catalogue's first one.
  const Value faces = emotes_.all();
  if (!smile->texture() && !faces.empty()) smile->set_texture(theme_.tex("hg_emote_" + read_text(faces[0], "id")));
  smile->set_anchors_preset(Preset::FullRect);
  smile->set_offsets(12, 12, -12, -12);
  emote_b->pressed.connect([this] { toggle_emotes(); });

  // The emote grid, centred over the panel.
  popup_ = panel_->make_child<PanelContainer>("EmotePopup");
  static_cast<PanelContainer*>(popup_)->set_style(UiTheme::panel_style(Color{0.12f, 0.16f, 0.34f, 0.97f}, 16));
  auto* margins = popup_->make_child<MarginContainer>("Margins");
  margins->set_margin_all(14);
  grid_ = margins->make_child<GridContainer>("Grid");
  grid_->set_columns(3);
  grid_->set_separation(10, 10);
  for (const Value& e : emotes_.all()) {
    const std::string id = read_text(e, "id");
    // The id names the button, its art and the token sent, so an entry without one cannot be
    // offered.
    if (id.empty()) continue;
    auto* face = grid_->make_child<TextureButton>(id, theme_.tex("hg_emote_" + id));
    face->set_ignore_texture_size(true);
    face->set_stretch(Stretch::KeepAspectCentered);
    face->set_custom_minimum_size({EMOTE_FACE, EMOTE_FACE});
    face->set_tooltip(read_text(e, "label", id));
    // `id` is captured by value since the loop's variable is gone by the time a face is pressed.
    face->pressed.connect([this, id] {
      popup_->hide();
      send(Emotes::token(id));
    });
  }
  popup_->set_anchors_preset(Preset::Center);
  popup_->set_grow(Grow::Both, Grow::Both);
  popup_->hide();
  draw_thread(Value::array());
  // Drawing the empty thread left 0 here; -1 makes the first thread received be drawn even if it
  // is empty too.
  rendered_ = -1;
  panel_->hide();
}

void RoomChat::layout_changed(const Rect2& foes, Vec2 view, bool compact) {
  // The button under the code row; the panel over the foes' side, which it
  // hides while the player chats, from their title down to the ready button.
  const float side = compact ? 76.0f : 88.0f;
  // In a wide view of 1920 the button starts at 1920 - 88 - 40 - 28 = 1764 and ends at 1852.
  const float edge = compact ? 16.0f : 40.0f;
  // Room on its right for the badge that overhangs it.
  button_->set_rect({{view.x - side - edge - 28, 96}, {side, side}});
  // The foes' width is raised to PANEL_MIN_WIDTH, then capped by the view: foes 400 wide give 540,
  // but in a compact view of 500 the cap is 500 - 32 = 468. The height below never drops under
  // 360.
  const float width = std::min(view.x - 2 * edge, std::max(foes.size.x, PANEL_MIN_WIDTH));
  const float top = foes.pos.y;
  const float bottom = compact ? view.y - 170.0f : foes.end().y;
  panel_->set_rect({{view.x - edge - width, top}, {width, std::max(360.0f, bottom - top)}});
}

void RoomChat::retranslate() {
  button_->set_tooltip(i18n_.t("Chat du salon"));
  field_->set_placeholder(i18n_.t("Écris ton message…"));
  emote_button_->set_tooltip(i18n_.t("Émoticônes"));
}

bool RoomChat::is_open() const { return panel_->visible(); }

void RoomChat::set_open(bool open) {
  // Outside a room the button is hidden, so a request to open ends in the closed branch and emits
  // nothing.
  panel_->set_visible(open && button_->visible());
  if (!panel_->visible()) {
    popup_->hide();
    return;
  }
  rendered_ = -1;
  retranslate();
  action.emit("lobby_chat", Value());
}

void RoomChat::apply_room(bool in_room, int64_t unread) {
  // The button must change first, because set_open() reads its visibility.
  button_->set_visible(in_room);
  if (!in_room) {
    set_open(false);
    badge_->hide();
    return;
  }
  badge_->set_visible(unread > 0 && !is_open());
  // 250 unread messages read as "99".
  if (badge_label_) badge_label_->set_text(std::to_string(std::min<int64_t>(unread, BADGE_MAX)));
}

void RoomChat::show_thread(const Value& data) {
  const Value& messages = member(data, "messages");
  // Missing or non-array "messages" counts as an empty thread.
  const Value list = messages.is_array() ? messages : Value::array();
  const Value last = list.empty() ? Value() : list.back();
  // The same count alone is not the same thread: a line may have replaced
  // the oldest one in a thread that keeps only its latest lines.
  if (static_cast<int64_t>(list.size()) == rendered_ && last == last_message_) return;
  draw_thread(list);
}

void RoomChat::draw_thread(const Value& messages) {
  list_->clear_children();
  // Recorded before the empty case returns, so an empty thread also counts as drawn, with 0
  // messages.
  rendered_ = static_cast<int64_t>(messages.size());
  last_message_ = messages.empty() ? Value() : messages.back();
  if (messages.empty()) {
    Label* none = list_->add(theme_.label("Aucun message · écris le premier.", 22, "lilita_one"));
    none->set_name("Empty");
    none->set_align(HAlign::Center, VAlign::Center);
    none->set_custom_minimum_size({0, 80});
    return;
  }
  for (const Value& m : messages) add_bubble(m);
  if (SceneTree* t = tree()) {
    NodeRef<ScrollContainer> scroll = scroll_->ref<ScrollContainer>();
    // The scroll waits a frame so that the new bubbles are laid out and the bottom is known. The
    // node reference guards against the scroll container being gone by then.
    t->call_next_frame(scroll_, [scroll] {
      if (scroll) scroll->scroll_to_bottom();
    });
  }
}

void RoomChat::add_bubble(const Value& m) {
  const bool mine = read_bool(m, "mine", false);
  auto* row = list_->make_child<HBoxContainer>("Row");
  row->set_alignment(mine ? BoxAlign::End : BoxAlign::Begin);
  row->set_mouse_filter(MouseFilter::Ignore);
  auto* bubble = row->make_child<PanelContainer>("Bubble");
  bubble->set_mouse_filter(MouseFilter::Ignore);
  TextureRect* plate = picture(theme_, bubble, "Plate", "hg_chat_partner", Stretch::Scale);
  plate->set_custom_minimum_size(BUBBLE_MIN);
  // One picture serves both sides: the player's own bubbles mirror it and darken it a little.
  plate->set_flip(mine, false);
  if (mine) plate->set_self_modulate(MINE_SHADE);
  if (!plate->texture()) {
    // Without its art the bubble is a plain rounded plate.
    auto* flat = plate->make_child<Panel>("Flat");
    flat->set_style(UiTheme::panel_style(mine ? Color{0.86f, 0.8f, 0.68f, 1} : Color{0.98f, 0.95f, 0.86f, 1}, 18));
    flat->set_anchors_preset(Preset::FullRect);
    flat->set_mouse_filter(MouseFilter::Ignore);
  }
  auto* margins = bubble->make_child<MarginContainer>("Margins");
  margins->set_margin_all(18);
  margins->set_mouse_filter(MouseFilter::Ignore);
  auto* column = margins->make_child<VBoxContainer>("Column");
  column->set_spacing(4);
  Label* from = column->add(theme_.label(read_text(m, "from"), 22, "lilita_one", mine ? BROWN : BLUE, 0));
  from->set_name("From");
  // Names and message bodies are players' words and must not be looked up as translatable texts.
  from->set_auto_translate(false);
  const std::string emote = emote_of(emotes_, m);
  if (!emote.empty()) {
    TextureRect* face = picture(theme_, column, "Emote", "hg_emote_" + emote, Stretch::KeepAspectCentered);
    face->set_custom_minimum_size({64, 64});
    face->set_size_flags_h(kSizeShrinkCenter);
    // A known emote replaces the body, which is not drawn even if the message has one.
    return;
  }
  Label* body = column->add(theme_.label(read_text(m, "body"), 20, "plz", UiTheme::TEXT_DARK, 0));
  body->set_name("Body");
  body->set_auto_translate(false);
  body->set_autowrap(true);
  // Wrapping needs a width: 440 less the 18 margin on both sides leaves 404, so this 36 must
  // follow the margin set above.
  body->set_custom_minimum_size({BUBBLE_MIN.x - 36, 0});
}

void RoomChat::send_typed() {
  const std::string text = trim_spaces(field_->text());
  // A blank text is left in the field and nothing is emitted.
  if (text.empty()) return;
  field_->set_text("");
  send(text);
}

void RoomChat::send(const std::string& text) {
  // The next thread is drawn whatever it holds, which also scrolls the panel down to the latest
  // line.
  rendered_ = -1;
  action.emit("send_lobby_message", Value(text));
}

void RoomChat::toggle_emotes() { popup_->set_visible(!popup_->visible()); }

}  // namespace vh::client
