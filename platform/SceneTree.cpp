/*
 * Drives a tree of nodes frame by frame and routes input to its controls. A frame frees queued
 * nodes, runs frame callbacks, queued calls, due timers and tweens, frees again, and lays out last
 * so that layout sees what those steps changed. Finger 0 can be turned into mouse events; pointer
 * events then go through hit testing, interceptors from the target upwards, and delivery with
 * bubbling. Focus, hover and capture are held as NodeRef handles and looked up again on use,
 * because a handler may free nodes.
 */
#include "platform/SceneTree.h"

#include <algorithm>

#include "platform/Layout.h"
#include "platform/MemoryClipboard.h"
#include "platform/SteadyClock.h"

namespace vh::ui {

namespace {
void collect(Node* n, std::vector<NodeRef<Node>>& out) {
  out.push_back(n->ref());
  for (size_t i = 0; i < n->child_count(); ++i) collect(n->child(i), out);
}

// Depth-first search from the last child to the first, so later siblings win over earlier ones and
// children win over their parent. An invisible node hides its whole subtree. A control with the
// Ignore filter is not returned itself, but its children still can be.
Control* hit(Node* n, Vec2 canvas) {
  if (!n->visible()) return nullptr;
  auto* c = dynamic_cast<Control*>(n);
  Vec2 local{};
  if (c) {
    local = c->canvas_to_local(canvas);
    // Only a clipping control rules out its subtree here; children of other controls can be hit
    // outside their parent's area.
    if (c->clip_contents() && !c->has_point(local)) return nullptr;
  }
  for (size_t i = n->child_count(); i-- > 0;) {
    if (Control* h = hit(n->child(i), canvas)) return h;
  }
  if (c && c->mouse_filter() != MouseFilter::Ignore && c->has_point(local)) return c;
  return nullptr;
}

Control* parent_control(Control* c) { return dynamic_cast<Control*>(c->parent()); }
}  // namespace

SceneTree::SceneTree()
    : root_(std::make_unique<Node>("root")),
      own_clock_(std::make_unique<SteadyClock>()),
      clock_(own_clock_.get()),
      clipboard_(std::make_unique<MemoryClipboard>()) {
  root_->set_tree(this);
  window_.resized.connect([this] { notify(Notice::Resized); });
}

SceneTree::~SceneTree() {
  // root_ is declared before the other private members, so by default it would be destroyed after
  // them. Resetting it here lets nodes go while the window, clock and clipboard still exist.
  tweens_.clear();
  root_.reset();
  Node::flush_free_queue();
}

void SceneTree::set_clock(const Clock* c) {
  // The clock passed in is not owned and must stay alive while it is set; null goes back to the
  // built-in one.
  clock_ = c ? c : own_clock_.get();
  // Times of two clocks cannot be subtracted, so the next frame() starts again with a dt of 0.
  last_frame_ = -1;
}

void SceneTree::frame() {
  double t = clock_->now();
  // A negative last_frame_ means no earlier frame. With frames at 10.0 and 10.25 the steps are 0
  // and 0.25.
  double dt = last_frame_ < 0 ? 0 : t - last_frame_;
  frame(dt);
}

void SceneTree::frame(double dt) {
  last_frame_ = clock_->now();
  flush_frees();  // whatever was queued since the last frame goes first
  // Frame callbacks, in tree order, over a snapshot: nodes freed or added
  // by a callback are skipped or wait for the next frame.
  std::vector<NodeRef<Node>> nodes;
  collect(root_.get(), nodes);
  for (auto& r : nodes) {
    Node* n = r.get();
    if (n && n->tree() == this && !n->is_queued_for_free()) n->run_frame(dt);
  }
  // Calls queued during the previous frame.
  auto calls = std::move(next_calls_);
  // A moved-from vector has no guaranteed content, so it is cleared. Calls queued by the calls
  // below land here and wait for the next frame.
  next_calls_.clear();
  for (auto& c : calls)
    if (!c.has_target || c.target) c.fn();
  // Timers that are due, in order of their due time.
  double now = clock_->now();
  // Due timers leave timers_ before any runs, so a callback can start new ones without disturbing
  // the loop. A timer started there with 0 seconds waits for the next frame.
  std::vector<Timer> due;
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->due <= now) {
      due.push_back(std::move(*it));
      it = timers_.erase(it);
    } else {
      ++it;
    }
  }
  // The stable sort keeps timers with equal due times in the order they were created.
  std::stable_sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
  for (auto& t : due)
    if (!t.has_owner || t.owner) t.fn();
  // Tweens.
  auto tweens = tweens_;
  // Walks a copy of the list, because a tween created during an advance would grow tweens_; that
  // new tween first advances next frame.
  for (auto& tw : tweens) tw->advance(dt);
  std::erase_if(tweens_, [](const auto& tw) { return !tw->running(); });
  flush_frees();
  layout();
}

void SceneTree::layout() {
  // Ends after the first pass that requests no relayout; the limit of three stops sizes that keep
  // changing each other from looping forever.
  for (int pass = 0; pass < 3; ++pass) {
    relayout_ = false;
    layout_tree(*root_, viewport_size());
    if (!relayout_) break;
  }
}

void SceneTree::input_pixels(InputEvent ev) {
  float s = window_.canvas_scale();
  ev.pos = window_.pixels_to_canvas(ev.pos);
  // A movement has no origin, so only the scale applies: at scale 2, 10 pixels become 5 canvas
  // units.
  if (s > 0) ev.relative = ev.relative / s;
  input(std::move(ev));
}

void SceneTree::input(InputEvent ev) {
  switch (ev.type) {
    case InputType::Key:
    case InputType::Text: {
      Control* f = focused();
      // A focused control that is hidden keeps its focus, but its keys go to unhandled_input.
      if (f && !f->is_visible_in_tree()) f = nullptr;
      if (f) dispatch(f, ev, true);
      else unhandled_input.emit(ev);
      break;
    }
    case InputType::TouchDown:
    case InputType::TouchUp:
    case InputType::TouchDrag: {
      // A finger that comes down on a control stays with it: its moves
      // and its lifting never reach the world (a pinch that starts on a
      // panel does not move the map).
      if (ev.type == InputType::TouchDown) {
        if (control_at(ev.pos)) touches_on_controls_.insert(ev.finger);
        else touches_on_controls_.erase(ev.finger);
      }
      // Read before the finger is erased below, so the lift itself still counts as belonging to
      // the control.
      const bool on_control = touches_on_controls_.count(ev.finger) > 0;
      if (ev.type == InputType::TouchUp) touches_on_controls_.erase(ev.finger);
      if (!on_control) unhandled_input.emit(ev);
      if (touch_mouse_ && ev.finger == 0) {
        InputEvent m = ev;
        m.emulated = true;
        if (ev.type == InputType::TouchDrag) {
          m.type = InputType::MouseMotion;
          m.button_mask = mask_of(kButtonLeft);
        } else {
          m.type = InputType::MouseButton;
          m.button = kButtonLeft;
          m.pressed = ev.type == InputType::TouchDown;
          m.button_mask = m.pressed ? mask_of(kButtonLeft) : 0;
          if (m.pressed) {
            // The pointer jumps to the finger: move there first.
            InputEvent move = m;
            move.type = InputType::MouseMotion;
            move.button_mask = 0;
            route_mouse(move);
          }
        }
        route_mouse(m);
      }
      break;
    }
    default:
      route_mouse(std::move(ev));
  }
  flush_frees();
}

void SceneTree::route_mouse(InputEvent ev) {
  mouse_ = ev.pos;
  Control* target = nullptr;
  bool first_press = false;
  if (ev.type == InputType::MouseButton) {
    if (ev.pressed) {
      first_press = buttons_ == 0;
      buttons_ |= mask_of(ev.button);
      update_hover(ev.pos);
      target = control_at(ev.pos);
      // The first press decides the capture; pressing a second button during a hold does not move
      // it to another control.
      if (!capture_ && !world_drag_) capture_ = target ? target->ref<Control>() : NodeRef<Control>();
      // Focus follows presses: the first focusable control in the chain
      // takes it; a press elsewhere drops it.
      Control* f = target;
      while (f && f->focus_mode() == FocusMode::None) f = parent_control(f);
      set_focus(f);
    } else {
      buttons_ &= ~mask_of(ev.button);
      target = capture_ ? capture_.get() : control_at(ev.pos);
    }
  } else if (ev.type == InputType::MouseMotion) {
    // Hover follows the pointer even while a press holds it, so a held
    // button shows pressed only while the pointer is over it.
    update_hover(ev.pos);
    // While a button is held, motion goes to the capturing control even when the pointer has left
    // it.
    target = buttons_ != 0 && capture_ ? capture_.get() : hovered();
  } else {  // wheel
    update_hover(ev.pos);
    target = control_at(ev.pos);
  }
  bool is_pointer = ev.type == InputType::MouseButton || ev.type == InputType::MouseMotion;
  if (world_drag_ && is_pointer) {
    // A press that no control took belongs to the map until released,
    // even when the pointer crosses controls.
    unhandled_input.emit(ev);
  } else if (target && intercepted(target, ev)) {
    // Taken over: the interceptor gets the pointer from now on.
  } else if (!target || !dispatch(target, ev, false)) {
    // dispatch has already emitted an event that no control used, so only a missing target emits
    // here.
    if (target == nullptr) unhandled_input.emit(ev);
    if (first_press) {
      world_drag_ = true;
      capture_ = {};
    }
  }
  if (ev.type == InputType::MouseButton && !ev.pressed) {
    // With two buttons down, releasing one keeps the capture or map drag until the other is up
    // too.
    if (buttons_ == 0) capture_ = {}, world_drag_ = false;
    // Hover was not refreshed before the release was delivered, so it is worked out now, after
    // handlers may have moved or hidden controls.
    update_hover(ev.pos);
  }
}

bool SceneTree::intercepted(Control* target, InputEvent ev) {
  // The chain is collected as references up front, since an intercept call may free controls
  // further along it. The innermost control is asked first, and the first to accept wins.
  std::vector<NodeRef<Control>> chain;
  for (Control* c = target; c; c = parent_control(c)) chain.push_back(c->ref<Control>());
  for (auto& r : chain) {
    Control* c = r.get();
    if (!c) continue;
    ev.local = c->canvas_to_local(ev.pos);
    if (!c->intercept(ev)) continue;
    Control* had = capture_.get();
    // The previous holder will not see the release, so it is told to forget its press.
    if (had && had != c) had->press_cancelled();
    // A wheel event with no button held must not leave a capture behind, as no release would end
    // it.
    if (buttons_ != 0) capture_ = r;
    return true;
  }
  return false;
}

bool SceneTree::dispatch(Control* target, InputEvent ev, bool bubble_all) {
  NodeRef<Control> at = target->ref<Control>();
  while (Control* c = at.get()) {
    // The parent is taken before gui_input, whose handlers may free or move this control.
    NodeRef<Control> up = parent_control(c) ? parent_control(c)->ref<Control>() : NodeRef<Control>();
    if (bubble_all || c->mouse_filter() != MouseFilter::Ignore) {
      ev.local = c->canvas_to_local(ev.pos);
      if (c->gui_input(ev)) return true;
      // Stop ends the bubbling and counts as used even when gui_input declined the event. Keys and
      // text pass bubble_all and ignore mouse filters.
      if (!bubble_all && c->mouse_filter() == MouseFilter::Stop) return true;
    }
    at = up;
  }
  unhandled_input.emit(ev);
  return false;
}

void SceneTree::update_hover(Vec2 canvas) {
  Control* now = control_at(canvas);
  Control* was = hover_.get();
  if (now == was) return;
  // Stored before the callbacks, so hovered() already gives the new control inside them.
  hover_ = now ? now->ref<Control>() : NodeRef<Control>();
  hover_since_ = clock_->now();
  if (was) {
    was->hovered_ = false;
    was->on_hover_changed();
    was->mouse_exited.emit();
  }
  // Looked up again, because an exit handler may have freed the new control.
  if (Control* n = hover_.get()) {
    n->hovered_ = true;
    n->on_hover_changed();
    n->mouse_entered.emit();
  }
}

void SceneTree::set_focus(Control* c) {
  Control* was = focus_.get();
  if (c == was) return;
  // As with hover, the new focus is in place before either control is notified.
  focus_ = c ? c->ref<Control>() : NodeRef<Control>();
  if (was) {
    was->on_focus_changed();
    was->focus_exited.emit();
  }
  if (Control* n = focus_.get()) {
    n->on_focus_changed();
    n->focus_entered.emit();
  }
}

Control* SceneTree::control_at(Vec2 canvas) const { return hit(root_.get(), canvas); }

std::string SceneTree::tooltip_text() const {
  // Counted from the last change of hovered control; moving within the same control does not
  // restart it. Hovered at 10.0, the text is empty at 10.25 and available from 10.5.
  if (clock_->now() - hover_since_ < TOOLTIP_DELAY) return {};
  for (Control* c = hovered(); c; c = parent_control(c))
    if (!c->tooltip().empty()) return c->tooltip();
  return {};
}

bool SceneTree::hand_cursor() const {
  for (Control* c = hovered(); c; c = parent_control(c))
    if (c->hand_cursor()) return true;
  return false;
}

void SceneTree::call_next_frame(Node* target, std::function<void()> fn) {
  // The separate boolean tells a call without a target, which runs regardless, from one whose
  // target has been freed, which is skipped.
  next_calls_.push_back({target ? target->ref() : NodeRef<Node>(), target != nullptr, std::move(fn)});
}

int SceneTree::after(double seconds, std::function<void()> fn, Node* owner) {
  int id = next_timer_++;
  timers_.push_back({id, clock_->now() + seconds, owner ? owner->ref() : NodeRef<Node>(), owner != nullptr,
                     std::move(fn)});
  return id;
}

void SceneTree::cancel_timer(int id) {
  std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

std::shared_ptr<Tween> SceneTree::create_tween(Node* owner) {
  auto tw = std::make_shared<Tween>(owner ? owner->ref() : NodeRef<Node>());
  // The list shares ownership, so the caller may drop its pointer; frame removes the tween once it
  // stops running.
  tweens_.push_back(tw);
  return tw;
}

void SceneTree::set_flag(std::string_view name, bool on) { flags_[std::string(name)] = on; }

bool SceneTree::flag(std::string_view name) const {
  // The map's transparent comparison finds a string_view without building a string. A flag that
  // was never set reads as false.
  auto it = flags_.find(name);
  return it != flags_.end() && it->second;
}

void SceneTree::set_clipboard(std::unique_ptr<Clipboard> c) {
  // Null is ignored, so clipboard() has an object to return.
  if (c) clipboard_ = std::move(c);
}

}  // namespace vh::ui
