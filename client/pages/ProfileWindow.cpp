/*
 * Shows one player's profile in a modal and turns presses on it into signals. The constructor
 * builds the widgets; show_profile keeps the record in shown_ and passes it to the fill functions,
 * which update the progression, description, edit controls and relation buttons. The window saves
 * no change itself: edits, friend requests and the copy toast go out through action, and a message
 * to a friend through write_to. relayout moves the same widgets between a wide and a compact
 * arrangement without touching the record.
 */
#include "client/pages/ProfileWindow.h"

#include <algorithm>

#include "client/cosmetics/KingAvatar.h"
#include "client/kit/UiTheme.h"
#include "client/services/I18n.h"
#include "client/services/Progression.h"
#include "core/TextFormat.h"
#include "platform/Panel.h"
#include "platform/SceneTree.h"
#include "platform/UiScale.h"

namespace vh::client {

using namespace vh::ui;

namespace {

/// The wide and compact measures of the fold.
struct Fold {
  // The content, track and history values are distances up from the panel's bottom edge, which
  // relayout negates. In WIDE the frieze runs from 326 to 252 (74 high), the history from 246 to
  // 90 (156 high), and the columns stop at 350, 24 above the frieze. Keep them in that order or
  // the blocks overlap.
  float spacing, middle_spacing, bio_min, content_bottom, track_top, track_bottom, history_top, history_bottom;
};
constexpr Fold WIDE{34, 12, 120, 350, 326, 252, 246, 90};
constexpr Fold COMPACT{16, 8, 90, 330, 312, 248, 240, 86};

}  // namespace

// Either sign is enough. The answer opens the edit controls, so a record of another player must
// carry neither an email key nor the relation "self".
bool ProfileWindow::is_own(const Value& user) {
  return has_key(user, "email") || read_text(user, "relation") == "self";
}

// Each button carries the action it emits and its argument: the pseudo to address a player, the
// link id to accept or remove, the block id to unblock. An "incoming" relation gives ACCEPTER,
// REFUSER and BLOQUER, in that order.
std::vector<ProfileWindow::RelationButton> ProfileWindow::relation_buttons(const Value& user) {
  std::vector<RelationButton> out;
  const std::string pseudo = read_text(user, "pseudo");
  const std::string relation = read_text(user, "relation");
  if (pseudo.empty() || relation.empty() || relation == "self") return out;
  const Value link(read_whole(user, "link_id", 0));
  const Value block(read_whole(user, "block_id", 0));
  const Value who(pseudo);
  if (relation == "none") {
    out.push_back({"AJOUTER EN AMI", false, "friend_request", who});
  } else if (relation == "outgoing") {
    out.push_back({"ANNULER LA DEMANDE", true, "friend_remove", link});
  } else if (relation == "incoming") {
    out.push_back({"ACCEPTER", false, "friend_accept", link});
    out.push_back({"REFUSER", true, "friend_remove", link});
  } else if (relation == "friend") {
    out.push_back({"ÉCRIRE", false, "write", who});
    out.push_back({"INVITER", false, "party_invite", who});
    out.push_back({"RETIRER", true, "friend_remove", link});
  } else if (relation == "blocked") {
    out.push_back({"DÉBLOQUER", false, "unblock", block});
    // Returns here so that the block button below is not offered for a player already blocked.
    return out;
  }
  // Reached by the other relations, so a value not listed above still gets this one button.
  out.push_back({"BLOQUER", true, "block", who});
  return out;
}

// 50 of 200 gives "50/200"; when the level asks for nothing there is no total to show and 50
// stands alone.
std::string ProfileWindow::xp_text(const Value& block) {
  const int64_t need = read_whole(block, "xp_for_level", 0);
  const int64_t into = read_whole(block, "xp_in_level", 0);
  return need > 0 ? format_text("%d/%d", {into, need}) : std::to_string(into);
}

float ProfileWindow::xp_ratio(const Value& block) {
  const int64_t need = read_whole(block, "xp_for_level", 0);
  // A level that asks for nothing counts as full, which also avoids dividing by zero. Otherwise 50
  // of 200 gives 0.25, and 250 of 200 is held at 1.
  if (need <= 0) return 1;
  return std::clamp(float(read_whole(block, "xp_in_level", 0)) / float(need), 0.0f, 1.0f);
}

ProfileWindow::ProfileWindow(ClientContext& ctx)
    : ModalFrame(ctx, "ProfileWindow", 0.5f, DESIGN, ctx.theme->plate()), ctx_(ctx) {
  Control* p = panel();
  retired_ = make_child<Node>("Retired");
  auto* band = p->add(ctx_.theme->modal_band());
  band->set_anchors(0, 0, 1, 0);
  band->set_offsets(18, 16, -18, 76);
  add_title_banner("PROFIL", {420, 90}, -30, 36);

  content_ = p->make_child<HBoxContainer>("Content");
  content_->set_mouse_filter(MouseFilter::Ignore);
  content_->set_anchors(0, 0, 1, 1);

  // Identity column: online badge, avatar, friend code.
  auto* identity = content_->make_child<VBoxContainer>("Identity");
  identity->set_mouse_filter(MouseFilter::Ignore);
  identity->set_spacing(8);
  auto* badge = identity->make_child<Panel>("Online");
  badge->set_style(UiTheme::panel_style(Color{0.12f, 0.2f, 0.5f, 0.92f}, 12));
  badge->set_custom_minimum_size({AVATAR, 38});
  badge->add(ctx_.theme->sprite("hg_online", {14, 10}, {18, 18}));
  Label* online_text = badge->add(ctx_.theme->label("EN LIGNE", 15, "lilita_one", kWhite, 3));
  online_text->set_rect({{38, 0}, {AVATAR - 44, 38}});
  online_text->set_align(HAlign::Left, VAlign::Center);
  online_ = badge;
  auto* avatar = identity->make_child<Control>("Avatar");
  avatar->set_mouse_filter(MouseFilter::Ignore);
  avatar->set_custom_minimum_size({AVATAR, AVATAR});
  avatar->add(ctx_.theme->sprite("avatar_bg", {10, 10}, {AVATAR - 20, AVATAR - 20}))->set_stretch(Stretch::Scale);
  head_ = avatar->add(ctx_.theme->sprite("avatar_bg", {14, 14}, {AVATAR - 28, AVATAR - 28}));
  head_->set_name("Head");
  head_->set_texture(ctx_.kings->head_of(Value("")));
  frame_ = avatar->add(ctx_.theme->sprite("avatar_frame", {0, 0}, {AVATAR, AVATAR}));
  frame_->set_name("Frame");
  frame_->set_stretch(Stretch::Scale);
  avatar_gear_ = glyph_button(avatar, "hg_gear_small", {44, 44});
  avatar_gear_->set_rect({{AVATAR - 34, -10}, {44, 44}});
  avatar_gear_->set_tooltip("Changer d'avatar");
  avatar_gear_->pressed.connect([this] {
    hide();
    action.emit("edit_king", Value(""));
  });
  auto* code_plate = identity->add(ctx_.theme->plate(true));
  code_plate->set_name("CodePlate");
  code_plate->set_custom_minimum_size({AVATAR, 78});
  Label* code_head = code_plate->add(ctx_.theme->label("CODE AMI", 14, "lilita_one", ACCENT, 3));
  code_head->set_rect({{12, 6}, {AVATAR - 24, 24}});
  code_head->set_align(HAlign::Center, VAlign::Center);
  code_ = ModalFrame::shown_as_is(*ctx_.theme, code_plate, "#—", 18, "luckiest_guy", kWhite, 3);
  code_->set_rect({{8, 32}, {AVATAR - 56, 36}});
  code_->set_align(HAlign::Center, VAlign::Center);
  code_->set_overrun(Overrun::Clip);
  copy_ = glyph_button(code_plate, "hg_copy", {36, 36});
  copy_->set_rect({{AVATAR - 46, 32}, {36, 36}});
  copy_->pressed.connect([this] { copy_code(); });

  // Middle column: name, level, description.
  middle_ = content_->make_child<VBoxContainer>("Middle");
  middle_->set_mouse_filter(MouseFilter::Ignore);
  middle_->set_size_flags_h(kSizeFill | kSizeExpand);
  auto* name_row = middle_->make_child<HBoxContainer>("NameRow");
  name_row->set_mouse_filter(MouseFilter::Ignore);
  name_row->set_spacing(8);
  auto* name_plate = name_row->add(ctx_.theme->plate(true));
  name_plate->set_custom_minimum_size({0, 60});
  name_plate->set_size_flags_h(kSizeFill | kSizeExpand);
  name_ = ModalFrame::shown_as_is(*ctx_.theme, name_plate, ctx_.i18n->t("Joueur"), 28, "lilita_one", kWhite);
  name_->set_anchors_preset(Preset::FullRect);
  name_->set_offsets(18, 4, -18, -4);
  name_->set_align(HAlign::Left, VAlign::Center);
  name_->set_overrun(Overrun::Ellipsis);
  name_field_ = make_field(name_plate, "Ton pseudo");
  name_gear_ = glyph_button(name_row, "hg_gear_small", {48, 48});
  name_gear_->set_size_flags_v(kSizeShrinkCenter);
  name_gear_->set_tooltip("Changer de pseudo");
  name_gear_->pressed.connect([this] { toggle_name_edit(); });
  auto* level_row = middle_->make_child<HBoxContainer>("LevelRow");
  level_row->set_mouse_filter(MouseFilter::Ignore);
  level_row->set_spacing(10);
  auto* shield = level_row->add(ctx_.theme->sprite("hg_lvl_shield", {0, 0}, {56, 56}));
  shield->set_custom_minimum_size({56, 56});
  level_ = ModalFrame::shown_as_is(*ctx_.theme, shield, "1", 24, "luckiest_guy", kWhite);
  level_->set_anchors_preset(Preset::FullRect);
  level_->set_align(HAlign::Center, VAlign::Center);
  groove_ = level_row->make_child<Control>("Groove");
  groove_->set_mouse_filter(MouseFilter::Ignore);
  groove_->set_custom_minimum_size({0, 40});
  groove_->set_size_flags(kSizeFill | kSizeExpand, kSizeShrinkCenter);
  auto* empty_bar = groove_->add(ctx_.theme->sprite("hg_lvl_bar_empty", {0, 0}, {0, 0}));
  empty_bar->set_stretch(Stretch::Scale);
  empty_bar->set_anchors_preset(Preset::FullRect);
  xp_clip_ = groove_->make_child<Control>("XpClip");
  xp_clip_->set_mouse_filter(MouseFilter::Ignore);
  xp_clip_->set_clip_contents(true);
  xp_fill_ = xp_clip_->add(ctx_.theme->sprite("hg_lvl_bar_full", {0, 0}, {0, 0}));
  xp_fill_->set_stretch(Stretch::Scale);
  xp_text_ = ModalFrame::shown_as_is(*ctx_.theme, groove_, "0/0", 18, "luckiest_guy", kWhite, 3);
  xp_text_->set_anchors_preset(Preset::FullRect);
  xp_text_->set_align(HAlign::Center, VAlign::Center);
  // The groove takes its width from the layout, so the bar must be measured again at each resize,
  // not only when a record is shown.
  groove_->resized.connect([this] { resize_xp(); });
  auto* bio_plate = middle_->add(ctx_.theme->plate(true));
  bio_plate->set_name("BioPlate");
  bio_plate_ = bio_plate;
  bio_ = ModalFrame::shown_as_is(*ctx_.theme, bio_plate, "", 19, "plz", kWhite, 3);
  bio_->set_anchors_preset(Preset::FullRect);
  bio_->set_offsets(20, 10, -56, -10);
  bio_->set_align(HAlign::Center, VAlign::Center);
  bio_->set_autowrap(true);
  bio_field_ = make_field(bio_plate, "Ta description");
  // Replaces make_field's offsets to match the label and leave 56 free on the right, where the
  // pencil sits between 50 and 10.
  bio_field_->set_offsets(20, 10, -56, -10);
  pencil_ = glyph_button(bio_plate, "hg_pencil", {40, 40});
  pencil_->set_anchors(1, 0.5f, 1, 0.5f);
  pencil_->set_offsets(-50, -20, -10, 20);
  pencil_->pressed.connect([this] { toggle_bio_edit(); });

  // Stats column.
  stats_ = content_->make_child<ProfileStats>(ctx_);

  // Under the columns: the frieze, the history, the relation buttons.
  track_ = p->make_child<GradeTrack>(ctx_);
  track_->set_anchors(0, 1, 1, 1);
  track_->build();
  history_ = p->make_child<MatchHistory>(ctx_);
  history_->set_anchors(0, 1, 1, 1);
  actions_ = p->make_child<GridContainer>("Actions");
  actions_->set_mouse_filter(MouseFilter::Ignore);
  // A friend has the longest set, four buttons, which fill one row: 4 times 200 plus 3 gaps of 12
  // makes 836.
  actions_->set_columns(4);
  actions_->set_separation(12, 8);
  actions_->set_anchors(0.5f, 1, 0.5f, 1);
  actions_->set_grow(Grow::Both, Grow::Begin);
  actions_->set_offsets(0, -74, 0, -24);

  auto* close = p->add(ctx_.theme->close_button());
  close->set_anchors(1, 0, 1, 0);
  close->set_offsets(-50, -12, 12, 50);
  close->pressed.connect([this] { hide(); });
  relayout(false);
  // Puts the widgets in their signed-out state, now that the pointers are set. show_profile ends
  // by showing the window, hence the hide.
  show_profile(Value::object());
  hide();
}

// The field lies over a label in the same plate and starts hidden; the edit toggles show one and
// hide the other. One box serves both states, so focus does not change its style.
LineEdit* ProfileWindow::make_field(Control* parent, const std::string& placeholder) {
  auto* edit = parent->make_child<LineEdit>("Edit");
  edit->set_placeholder(placeholder);
  edit->set_font(ctx_.theme->font("lilita_one"));
  edit->set_font_size(22);
  edit->set_colors(kWhite, {1, 1, 1, 0.55f});
  StyleBox box = StyleBox::flat(Color{0.05f, 0.1f, 0.3f, 0.9f});
  box.content_margin = {12, 6, 12, 6};
  edit->set_style(box, box);
  edit->set_anchors_preset(Preset::FullRect);
  edit->set_offsets(10, 6, -10, -6);
  edit->hide();
  return edit;
}

TextureButton* ProfileWindow::glyph_button(Control* parent, const std::string& art, Vec2 size) {
  // Picture buttons the window makes itself play no click sound.
  auto* b = parent->make_child<TextureButton>(art, ctx_.theme->tex(art));
  b->set_ignore_texture_size(true);
  b->set_stretch(Stretch::KeepAspectCentered);
  b->set_custom_minimum_size(size);
  b->set_size(size);
  return b;
}

void ProfileWindow::notice(ui::Notice n) {
  ModalFrame::notice(n);
  if (n != ui::Notice::LanguageChanged) return;
  // Texts already translated into the labels have to be written again, which show_profile does
  // from the kept record. It also shows the window, so one that was closed is hidden again. An
  // edit in progress is lost, as the fill functions close the fields.
  const bool was_visible = visible();
  const Value record = shown_;
  show_profile(record);
  if (!was_visible) hide();
}

void ProfileWindow::show_profile(const Value& in) {
  // Anything but an object is stored as an empty one and takes the signed-out path below. The
  // record is kept so that notice can show it again after a language change.
  if (&in != &shown_) shown_ = in.is_object() ? in : Value::object();
  const Value& user = in.is_object() ? in : empty_object();
  history_->fill(member(user, "matches"), this);
  if (user.empty()) {
    name_->set_text(ctx_.i18n->t("Joueur · connecte-toi"));
    stats_->fill_empty();
    code_->set_text("#—");
    pseudo_.clear();
    friend_code_.clear();
    own_ = false;
    head_->set_texture(ctx_.kings->head_of(Value("")));
    fill_progression(user, true);
    fill_bio(user, false);
    fill_edit_controls(false);
    fill_actions(user);
    show();
    return;
  }
  pseudo_ = read_text(user, "pseudo");
  friend_code_ = read_text(user, "friend_code");
  name_->set_text(pseudo_.empty() ? ctx_.i18n->t("Joueur") : pseudo_);
  code_->set_text(friend_code_.empty() ? "#—" : "#" + friend_code_);
  own_ = is_own(user);
  fill_progression(user, false);
  fill_bio(user, own_);
  fill_edit_controls(own_);
  fill_actions(user);
  // equipped_skin is read only when the record has no king key. A null result becomes the same
  // empty value that a signed-out profile uses.
  const Value& king = has_key(user, "king") ? member(user, "king") : member(user, "equipped_skin");
  head_->set_texture(ctx_.kings->head_of(king.is_null() ? Value("") : king));
  stats_->fill(user);
  show();
}

// One block from the progression service feeds the level, the bar, the frieze and the avatar
// frame. The ratio must be final before resize_xp, which reads it from xp_ratio_.
void ProfileWindow::fill_progression(const Value& user, bool empty_record) {
  const Value block = ctx_.progression->of(user);
  level_->set_text(std::to_string(read_whole(block, "level", 1)));
  xp_text_->set_text(xp_text(block));
  xp_ratio_ = xp_ratio(block);
  // An empty record shows an empty bar whatever level 1 asks.
  if (empty_record) xp_ratio_ = 0;
  resize_xp();
  const Value& grade = member(block, "grade");
  track_->set_grade(grade);
  const std::string tier = Progression::tier_suffix(grade);
  frame_->set_texture(ctx_.theme->tex(tier.empty() ? "avatar_frame" : "avatar_frame_" + tier));
  // A record without an online entry counts as online, while an empty record hides the badge.
  online_->set_visible(!empty_record && read_bool(user, "online", true));
}

void ProfileWindow::resize_xp() {
  // The bar is inset by 6 on each side. A groove of 312 by 40 leaves 300 by 28, and a ratio of
  // 0.25 opens the clip to 75 while the fill stays 300 wide, so the art is uncovered and not
  // squeezed. The max keeps a groove smaller than 12 from giving a negative size.
  const Vec2 inner{std::max(0.0f, groove_->size().x - 12), std::max(0.0f, groove_->size().y - 12)};
  xp_clip_->set_rect({{6, 6}, {inner.x * xp_ratio_, inner.y}});
  xp_fill_->set_rect({{0, 0}, inner});
}

void ProfileWindow::fill_bio(const Value& user, bool own) {
  const std::string bio = read_text(user, "bio");
  if (bio.empty()) {
    bio_->set_text(ctx_.i18n->t(own ? "Écris une ligne sur toi." : "Pas de description."));
    bio_->set_modulate({1, 1, 1, 0.6f});
  } else {
    bio_->set_text(bio);
    bio_->set_modulate(kWhite);
  }
  bio_->show();
  bio_field_->hide();
  // The field gets the real description, not the hint, so an empty one starts empty. Refilling
  // also ends an edit in progress and drops its text.
  bio_field_->set_text(bio);
  pencil_->set_visible(own);
}

void ProfileWindow::fill_edit_controls(bool own) {
  avatar_gear_->set_visible(own);
  name_gear_->set_visible(own);
  name_field_->hide();
  name_->show();
}

void ProfileWindow::fill_actions(const Value& user) {
  // The old buttons leave the grid now and are freed after this frame: the
  // press being handled may be one of theirs.
  while (actions_->child_count() > 0) retired_->add_child(actions_->child(0)->detach())->queue_free();
  for (const RelationButton& rb : relation_buttons(user)) {
    Button* b = actions_->add(ctx_.theme->plate_button(rb.caption, 15, rb.red));
    b->set_name(rb.kind);
    b->set_custom_minimum_size({200, 46});
    // Copies, because rb belongs to a temporary list that ends with the loop while the handler
    // stays with its button.
    const std::string kind = rb.kind;
    const Value arg = rb.arg;
    b->pressed.connect([this, kind, arg] {
      // Writing has its own signal, which takes a plain string. The argument is the pseudo here,
      // so it can be read as text.
      if (kind == "write") {
        hide();
        write_to.emit(arg.get<std::string>());
        return;
      }
      action.emit(kind, arg);
    });
  }
}

// The pencil both opens and saves. open is read before the signal, so the switch below still
// closes the field if a listener refills the window meanwhile. The label keeps the old text until
// a new record arrives through show_profile.
void ProfileWindow::toggle_bio_edit() {
  const bool open = bio_field_->visible();
  if (open) action.emit("save_bio", Value(bio_field_->text()));
  bio_field_->set_visible(!open);
  bio_->set_visible(open);
  if (!open) bio_field_->grab_focus();
}

void ProfileWindow::toggle_name_edit() {
  const bool open = name_field_->visible();
  if (open) action.emit("save_pseudo", Value(name_field_->text()));
  name_field_->set_visible(!open);
  name_->set_visible(open);
  if (!open) {
    // Each opening starts from the shown pseudo, so text left from an earlier edit does not
    // return.
    name_field_->set_text(pseudo_);
    name_field_->caret_to_end();
    name_field_->grab_focus();
  }
}

void ProfileWindow::copy_code() {
  // The code is copied without the # that the label puts before it; the pseudo stands in when
  // there is none.
  const std::string text = !friend_code_.empty() ? friend_code_ : pseudo_;
  if (text.empty()) return;
  if (tree()) tree()->clipboard().set_text(text);
  action.emit("toast", Value(format_text(ctx_.i18n->t("Code ami copié : %s"), {text})));
}

void ProfileWindow::relayout(bool compact) {
  compact_ = compact;
  const Fold& f = compact ? COMPACT : WIDE;
  // Compact screens put the stats under the description.
  if (compact && stats_->parent() != middle_) stats_->reparent(middle_);
  // The parent checks let a repeated call with the same mode leave the column where it is. The
  // constructor puts stats_ in content_, so its relayout(false) moves nothing.
  if (!compact && stats_->parent() != content_) stats_->reparent(content_);
  stats_->set_wide(!compact);
  content_->set_spacing(f.spacing);
  middle_->set_spacing(f.middle_spacing);
  bio_plate_->set_custom_minimum_size({0, f.bio_min});
  content_->set_offsets(40, 96, -40, -f.content_bottom);
  track_->set_offsets(40, -f.track_top, -40, -f.track_bottom);
  history_->set_offsets(40, -f.history_top, -40, -f.history_bottom);
  set_design_size(compact ? DESIGN_COMPACT : DESIGN);
}

}  // namespace vh::client
