#pragma once
#include <array>
#include <string>

#include "platform/CanvasItem.h"
#include "platform/InputEvent.h"
#include "platform/Rect2.h"

namespace vh::ui {

/// How a control takes part in mouse hit-testing: `Stop` receives and
/// consumes presses, `Pass` receives them and lets unhandled ones go on to
/// its parents, `Ignore` is never the target (its children still can be).
enum class MouseFilter { Stop, Pass, Ignore };

/// Whether a control takes the keyboard focus, and how.
enum class FocusMode { None, Click, All };

/// Anchor presets, placing a control's anchors (and, with offsets, its box)
/// relative to its parent.
enum class Preset {
  TopLeft, TopRight, BottomLeft, BottomRight,
  CenterLeft, CenterTop, CenterRight, CenterBottom, Center,
  LeftWide, TopWide, RightWide, BottomWide, VCenterWide, HCenterWide, FullRect
};

/// Which way a control grows when its minimum size exceeds its anchored box.
enum class Grow { Begin, End, Both };

/// Size flags: how a container gives space to a child on one axis.
enum SizeFlag : int { kSizeFill = 1, kSizeExpand = 2, kSizeShrinkCenter = 4, kSizeShrinkEnd = 8 };

/// Sides of a box.
enum Side : int { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

/// A user-interface control: a box placed by anchors (fractions of the
/// parent's box) and offsets (canvas units from the anchors), or by its
/// container; with a minimum size, a pivot and scale (drawing and hit-
/// testing go through them), a mouse filter, focus, a tooltip and optional
/// clipping of its children.
///
/// Layout runs in two passes: `minimum_size` from the leaves up, then
/// `fit` from the root down, which sets each control's box and lets
/// containers place their children.
class Control : public CanvasItem {
 public:
  explicit Control(std::string name = {});

  // --- Anchors and offsets -------------------------------------------
  float anchor(int side) const { return anchors_[side]; }
  float offset(int side) const { return offsets_[side]; }
  void set_anchor(int side, float v) { anchors_[side] = v; }
  void set_offset(int side, float v) { offsets_[side] = v; }
  void set_anchors(float l, float t, float r, float b) { anchors_ = {l, t, r, b}; }
  void set_offsets(float l, float t, float r, float b) { offsets_ = {l, t, r, b}; }
  /// Sets the anchors of the preset (the offsets are unchanged).
  void set_anchors_preset(Preset p);
  /// Sets the anchors of the preset and offsets that place a box of the
  /// current size (or minimum size) there, `margin` in from the edges.
  void set_anchors_and_offsets_preset(Preset p, float margin = 0);
  void set_grow(Grow h, Grow v) { grow_h_ = h, grow_v_ = v; }

  /// Box relative to the parent, as of the last layout.
  Vec2 position() const { return rect_.pos; }
  Vec2 size() const { return rect_.size; }
  Rect2 rect() const { return rect_; }
  /// Moves the box by changing the offsets (the anchors stay).
  void set_position(Vec2 p);
  /// Resizes the box by moving the right and bottom offsets.
  void set_size(Vec2 s);
  /// Sets anchors to the top-left corner and offsets to the rectangle.
  void set_rect(const Rect2& r);

  // --- Minimum size ---------------------------------------------------
  Vec2 custom_minimum_size() const { return custom_min_; }
  void set_custom_minimum_size(Vec2 s) { custom_min_ = s; }
  /// The larger of the custom minimum size and the content's own.
  Vec2 minimum_size() const;
  /// What the content needs (text, picture, children of a container).
  virtual Vec2 content_minimum_size() const { return {0, 0}; }
  /// Whether the minimum size follows the width (wrapped text, flows): a
  /// change of width then asks the tree for another layout pass.
  virtual bool minimum_follows_width() const { return false; }

  // --- Size flags -----------------------------------------------------
  int size_flags_h() const { return flags_h_; }
  int size_flags_v() const { return flags_v_; }
  void set_size_flags(int h, int v) { flags_h_ = h, flags_v_ = v; }
  void set_size_flags_h(int h) { flags_h_ = h; }
  void set_size_flags_v(int v) { flags_v_ = v; }
  float stretch_ratio() const { return stretch_ratio_; }
  void set_stretch_ratio(float r) { stretch_ratio_ = r; }

  // --- Pivot and scale ------------------------------------------------
  Vec2 pivot() const { return pivot_; }
  void set_pivot(Vec2 p) { pivot_ = p; }
  Vec2 scale() const { return scale_; }
  void set_scale(Vec2 s) { scale_ = s; }
  Transform2 local_transform() const override;

  // --- Mouse, focus, tooltip, clipping --------------------------------
  MouseFilter mouse_filter() const { return mouse_filter_; }
  void set_mouse_filter(MouseFilter f) { mouse_filter_ = f; }
  FocusMode focus_mode() const { return focus_mode_; }
  void set_focus_mode(FocusMode m) { focus_mode_ = m; }
  void grab_focus();
  void release_focus();
  bool has_focus() const;
  const std::string& tooltip() const { return tooltip_; }
  void set_tooltip(std::string t) { tooltip_ = std::move(t); }
  bool clip_contents() const { return clip_; }
  void set_clip_contents(bool c) { clip_ = c; }
  /// Pointing-hand cursor over the control (buttons).
  bool hand_cursor() const { return hand_cursor_; }
  void set_hand_cursor(bool h) { hand_cursor_ = h; }
  bool hovered() const { return hovered_; }

  /// Whether a point in local coordinates lies on the control.
  virtual bool has_point(Vec2 local) const { return Rect2{{0, 0}, rect_.size}.contains(local); }
  /// Canvas position to local coordinates, through every scale and layer.
  Vec2 canvas_to_local(Vec2 canvas) const { return canvas_transform().inverse_apply(canvas); }
  /// The box in canvas units.
  Rect2 canvas_rect() const { return canvas_transform().apply(Rect2{{0, 0}, rect_.size}); }

  /// Handles an event aimed at this control; true when it was used.
  /// The default offers it to `gui_input_signal` handlers.
  virtual bool gui_input(const InputEvent& ev);
  /// Offered every pointer event aimed at this control or below it before
  /// the target sees it (outer scroll areas use it to take over a drag);
  /// true takes the event and the pointer from the target.
  virtual bool intercept(const InputEvent&) { return false; }
  /// The press this control received was taken over (by a drag of a scroll
  /// area): forget it without acting.
  virtual void press_cancelled() {}

  // --- Layout ---------------------------------------------------------
  /// Sets the box from the anchors and offsets inside a parent box of
  /// `parent_size`, then lays the children out.
  void fit_anchored(Vec2 parent_size);
  /// Sets the box to `r` (relative to the parent) and lays the children out;
  /// containers call it for their children.
  void fit(const Rect2& r);
  /// Places the children inside the box; the default fits each child
  /// control by its anchors. Containers override it.
  virtual void arrange();

  /// Every event offered to this control, before its own handling; a
  /// handler that uses the event sets the flag to stop it there.
  Signal<const InputEvent&, bool&> gui_input_signal;
  Signal<> mouse_entered;
  Signal<> mouse_exited;
  Signal<> focus_entered;
  Signal<> focus_exited;
  Signal<> resized;

 protected:
  friend class SceneTree;
  virtual void on_hover_changed() {}
  virtual void on_focus_changed() {}
  /// Lays out every child control by its anchors inside `area`.
  void arrange_anchored_children(Vec2 area);

 private:
  std::array<float, 4> anchors_{0, 0, 0, 0};
  std::array<float, 4> offsets_{0, 0, 0, 0};
  Grow grow_h_ = Grow::End, grow_v_ = Grow::End;
  Rect2 rect_;
  Vec2 custom_min_{0, 0};
  int flags_h_ = kSizeFill, flags_v_ = kSizeFill;
  float stretch_ratio_ = 1;
  Vec2 pivot_{0, 0};
  Vec2 scale_{1, 1};
  MouseFilter mouse_filter_ = MouseFilter::Stop;
  FocusMode focus_mode_ = FocusMode::None;
  std::string tooltip_;
  bool clip_ = false;
  bool hand_cursor_ = false;
  bool hovered_ = false;
};

}  // namespace vh::ui
