#pragma once
// One player's profile in a window over the home pages: the king's head in
// a frame of the player's tier with the online badge and the friend code
// (copied to the clipboard by its button), the pseudo, the level with its
// experience bar, the description, the stats column, the grade frieze, the
// last matches and the buttons that act on the viewer's relation to that
// player. On the player's own profile the pseudo, the king and the
// description can be changed instead. It asks nothing of the backend:
// every intent leaves on `action`, and "ÉCRIRE" on `write_to`.

#include <string>
#include <vector>

#include "client/pages/GradeTrack.h"
#include "client/pages/MatchHistory.h"
#include "client/pages/ModalFrame.h"
#include "client/pages/ProfileStats.h"
#include "platform/Button.h"
#include "platform/GridContainer.h"
#include "platform/HBoxContainer.h"
#include "platform/Label.h"
#include "platform/LineEdit.h"
#include "platform/Signal.h"
#include "platform/TextureButton.h"
#include "platform/TextureRect.h"
#include "platform/VBoxContainer.h"
#include "client/services/ClientContext.h"
#include "core/Value.h"

namespace vh::client {

class ProfileWindow : public ModalFrame {
 public:
  static constexpr ui::Vec2 DESIGN{1120, 860};
  static constexpr ui::Vec2 DESIGN_COMPACT{1120, 1120};
  static constexpr ui::Color ACCENT{1, 0.9f, 0.55f, 1};
  static constexpr float AVATAR = 170;

  /// One relation button: its caption, red art, and the action it emits
  /// (kind "write" opens the conversation instead).
  struct RelationButton {
    std::string caption;
    bool red = false;
    std::string kind;
    Value arg;
  };
  /// The buttons of a profile record, in order; none for one's own or an
  /// empty record.
  static std::vector<RelationButton> relation_buttons(const Value& user);
  /// Whether a record is the viewer's own (it has "email", or relation "self").
  static bool is_own(const Value& user);
  /// The experience text and the bar's ratio of a progression block.
  static std::string xp_text(const Value& block);
  static float xp_ratio(const Value& block);

  explicit ProfileWindow(ClientContext& ctx);

  void show_profile(const Value& user);
  /// A language change fills the composed texts again from the record shown.
  void notice(ui::Notice n) override;
  /// The compact or wide fold, then the panel is refitted.
  void relayout(bool compact);
  /// The pencil: opens the bio field, or emits "save_bio" and closes it.
  void toggle_bio_edit();
  /// The name gear: opens the rename field, or emits "save_pseudo".
  void toggle_name_edit();
  /// The copy button.
  void copy_code();

  ui::LineEdit* bio_field() const { return bio_field_; }
  ui::LineEdit* name_field() const { return name_field_; }
  ui::Label* name_label() const { return name_; }
  ui::Label* code_label() const { return code_; }
  ui::Label* level_label() const { return level_; }
  ui::Label* xp_label() const { return xp_text_; }
  ui::Control* xp_clip() const { return xp_clip_; }
  ui::Label* bio_label() const { return bio_; }
  ui::TextureButton* pencil() const { return pencil_; }
  ui::TextureButton* avatar_gear() const { return avatar_gear_; }
  ui::TextureButton* name_gear() const { return name_gear_; }
  ui::TextureButton* copy_button() const { return copy_; }
  ui::TextureRect* avatar() const { return head_; }
  ui::TextureRect* frame() const { return frame_; }
  ui::Control* online_badge() const { return online_; }
  ui::GridContainer* relation_grid() const { return actions_; }
  ProfileStats* stats() const { return stats_; }
  MatchHistory* history() const { return history_; }
  GradeTrack* grade_track() const { return track_; }
  ui::VBoxContainer* middle() const { return middle_; }
  ui::HBoxContainer* content() const { return content_; }
  bool own() const { return own_; }
  bool compact() const { return compact_; }

  /// "ÉCRIRE": the window has hidden itself; the pseudo to write to.
  ui::Signal<const std::string&> write_to;

 private:
  void fill_progression(const Value& user, bool empty_record);
  void resize_xp();
  void fill_bio(const Value& user, bool own);
  void fill_edit_controls(bool own);
  void fill_actions(const Value& user);
  ui::LineEdit* make_field(ui::Control* parent, const std::string& placeholder);
  ui::TextureButton* glyph_button(ui::Control* parent, const std::string& art, ui::Vec2 size);

  ClientContext& ctx_;
  ui::Control* online_ = nullptr;
  ui::TextureRect* head_ = nullptr;
  ui::TextureRect* frame_ = nullptr;
  ui::TextureButton* avatar_gear_ = nullptr;
  ui::Label* code_ = nullptr;
  ui::TextureButton* copy_ = nullptr;
  ui::Label* name_ = nullptr;
  ui::LineEdit* name_field_ = nullptr;
  ui::TextureButton* name_gear_ = nullptr;
  ui::Label* level_ = nullptr;
  ui::Control* groove_ = nullptr;
  ui::Control* xp_clip_ = nullptr;
  ui::TextureRect* xp_fill_ = nullptr;
  ui::Label* xp_text_ = nullptr;
  ui::Control* bio_plate_ = nullptr;
  ui::Label* bio_ = nullptr;
  ui::LineEdit* bio_field_ = nullptr;
  ui::TextureButton* pencil_ = nullptr;
  ui::HBoxContainer* content_ = nullptr;
  ui::VBoxContainer* middle_ = nullptr;
  ProfileStats* stats_ = nullptr;
  GradeTrack* track_ = nullptr;
  MatchHistory* history_ = nullptr;
  ui::GridContainer* actions_ = nullptr;
  ui::Node* retired_ = nullptr;
  Value shown_ = Value::object();  ///< the record last shown
  std::string pseudo_;
  std::string friend_code_;
  bool own_ = false;
  bool compact_ = false;
  float xp_ratio_ = 0;
};

}  // namespace vh::client
