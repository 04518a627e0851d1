// Input routing: mouse filters, bubbling, pass-through to unhandled input,
// hover, focus, presses through scaled holders and layers, touch emulation,
// drag-scrolling over buttons, and the line edit, slider and buttons.
#include <gtest/gtest.h>

#include "platform/Button.h"
#include "platform/ColorRect.h"
#include "platform/Layer.h"
#include "platform/LineEdit.h"
#include "platform/ManualClock.h"
#include "platform/OptionButton.h"
#include "platform/SceneTree.h"
#include "platform/ScrollContainer.h"
#include "platform/Slider.h"
#include "platform/TextureButton.h"
#include "platform/Theme.h"
#include "platform/UiScale.h"
#include "platform/VBoxContainer.h"

using namespace vh::ui;

namespace {

// The mask describes the buttons still held after the event, so a release carries 0 while a press
// carries the left button.
InputEvent press(Vec2 p, bool down = true) {
  InputEvent e;
  e.type = InputType::MouseButton;
  e.button = kButtonLeft;
  e.pressed = down;
  e.pos = p;
  e.button_mask = down ? mask_of(kButtonLeft) : 0;
  return e;
}

// A drag needs the held button passed in the mask; with the default of 0 the motion is a plain
// hover.
InputEvent motion(Vec2 p, int mask = 0) {
  InputEvent e;
  e.type = InputType::MouseMotion;
  e.pos = p;
  e.button_mask = mask;
  return e;
}

// Builds the key going down. The matching release is not sent in these tests.
InputEvent key(int k, int mods = 0) {
  InputEvent e;
  e.type = InputType::Key;
  e.key = k;
  e.pressed = true;
  e.mods = mods;
  return e;
}

InputEvent text(std::string t) {
  InputEvent e;
  e.type = InputType::Text;
  e.text = std::move(t);
  return e;
}

// The window has as many pixels as canvas units, so the positions in the events can be read
// directly as canvas coordinates. The manual clock keeps anything timed under the test's control.
struct InputTest : ::testing::Test {
  SceneTree tree;
  ManualClock clock;
  std::vector<std::string> unhandled;
  InputTest() {
    tree.set_clock(&clock);
    tree.window().set_pixel_size(1000, 500);
    tree.window().set_canvas_size({1000, 500});
    // Records what no control consumed, in order. Motion, keys, text and touches all become
    // "other", so a test that cares about those connects a second handler of its own.
    tree.unhandled_input.connect([this](const InputEvent& e) {
      unhandled.push_back(e.type == InputType::MouseButton ? (e.pressed ? "press" : "release") : "other");
    });
  }
  void click(Vec2 p) {
    tree.input(press(p));
    tree.input(press(p, false));
  }
  // A control that records what it receives and uses presses or not.
  struct Probe : Control {
    Probe(std::string n, std::vector<std::string>* log, bool use) : Control(std::move(n)), log_(log), use_(use) {}
    // A press is logged whether or not it is used, so the log shows who was offered the event and
    // in which order. The return value covers releases too: a using probe consumes both halves of
    // a click.
    bool gui_input(const InputEvent& e) override {
      if (e.type == InputType::MouseButton && e.pressed) log_->push_back(name());
      return use_ && e.type == InputType::MouseButton;
    }
    // Owned by the test, so it must outlive any event sent to the probe.
    std::vector<std::string>* log_;
    bool use_;
  };
};

}  // namespace

TEST_F(InputTest, MouseFiltersDecideWhoGetsAPressAndWhatReachesTheMap) {
  struct Case {
    MouseFilter row, child;
    bool child_uses;
    std::vector<std::string> got;
    bool reaches_map;
  };
  using F = MouseFilter;
  const Case cases[] = {
      {F::Stop, F::Stop, true, {"child"}, false},
      {F::Stop, F::Stop, false, {"child"}, false},          // stop consumes even unused
      {F::Stop, F::Pass, false, {"child", "row"}, false},   // bubbles to the row
      {F::Pass, F::Pass, false, {"child", "row"}, true},    // nobody stops it
      {F::Pass, F::Ignore, false, {"row"}, true},           // the child is not a target
      {F::Ignore, F::Ignore, false, {}, true},
      {F::Ignore, F::Pass, true, {"child"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.row)) + "/" + std::to_string(int(c.child)));
    std::vector<std::string> log;
    // The fixture's list lives across the cases, so an earlier press would otherwise answer for
    // this one.
    unhandled.clear();
    auto* row = tree.root().add(std::make_unique<Probe>("row", &log, false));
    row->set_rect({{0, 0}, {400, 100}});
    row->set_mouse_filter(c.row);
    auto* child = row->add(std::make_unique<Probe>("child", &log, c.child_uses));
    child->set_rect({{10, 10}, {50, 50}});
    child->set_mouse_filter(c.child);
    tree.layout();
    // The point lies in both boxes, the child covering 10 to 60 on each axis. With Stop over Pass
    // and an unused press, the child logs first, the event bubbles, the row logs second, and its
    // Stop keeps the press from the map.
    tree.input(press({20, 20}));
    EXPECT_EQ(log, c.got);
    EXPECT_EQ(!unhandled.empty() && unhandled[0] == "press", c.reaches_map);
    // Takes the row out so that the next case starts without it, and so that no later event
    // reaches a probe whose log has gone out of scope.
    row->detach();
  }
}

TEST_F(InputTest, LaterSiblingsAreOnTopAndHiddenOrClippedOnesAreSkipped) {
  std::vector<std::string> log;
  auto* below = tree.root().add(std::make_unique<Probe>("below", &log, true));
  auto* above = tree.root().add(std::make_unique<Probe>("above", &log, true));
  below->set_rect({{0, 0}, {100, 100}});
  above->set_rect({{50, 50}, {100, 100}});
  auto* clipper = tree.root().add(std::make_unique<Probe>("clipper", &log, true));
  clipper->set_rect({{300, 0}, {50, 50}});
  clipper->set_clip_contents(true);
  auto* outside = clipper->add(std::make_unique<Probe>("outside", &log, true));
  outside->set_rect({{60, 0}, {50, 50}});  // beyond the clip box
  tree.layout();
  // This point is shared by both probes, since they overlap from 50 to 100, and the later sibling
  // wins. The next click is on the lower one alone, and once the upper is hidden the shared point
  // falls through to it.
  click({60, 60});
  click({10, 10});
  above->hide();
  click({60, 60});
  // The inner probe would cover 360 to 410 on the canvas, but its parent clips at 350. The click
  // therefore reaches nobody, which accounts for the one unhandled press and release.
  click({370, 10});
  EXPECT_EQ(log, (std::vector<std::string>{"above", "below", "below"}));
  EXPECT_EQ(unhandled, (std::vector<std::string>{"press", "release"}));
}

TEST_F(InputTest, PressesGoThroughScaledHoldersAndLayers) {
  // A card scaled by 0.5 in a holder at (100, 100): its 200 × 200 box
  // covers (100..200, 100..200) on the canvas.
  auto* holder_parent = tree.root().make_child<Control>("page");
  // Ignoring the mouse keeps the page from being a target itself, so a miss beside the card gives
  // nullptr whatever area the page covers.
  holder_parent->set_mouse_filter(MouseFilter::Ignore);
  auto card = std::make_unique<Button>("card");
  card->set_custom_minimum_size({200, 200});
  // Taken before the card is moved into its holder, because the unique_ptr is empty afterwards.
  // The tree then owns the button and keeps this pointer valid.
  auto* card_raw = card.get();
  auto holder = UiScale::zoom(std::move(card), 0.5f);
  holder->set_offsets(100, 100, 100, 100);
  holder_parent->add(std::move(holder));
  // Under a world layer panned by (500, 0) and zoomed ×2.
  auto* world = tree.root().make_child<Layer>("world");
  // A point maps to the canvas as the pan plus twice its local position: 10 becomes 500 + 20 =
  // 520, and the far edge 30 becomes 560.
  world->set_view({500, 0}, 2);
  auto* marker = world->make_child<Button>("marker");
  marker->set_rect({{10, 10}, {20, 20}});  // canvas (520..560, 20..60)
  tree.layout();
  int card_hits = 0, marker_hits = 0;
  card_raw->pressed.connect([&] { ++card_hits; });
  marker->pressed.connect([&] { ++marker_hits; });
  struct Probe { Vec2 at; Control* want; };
  const Probe probes[] = {
      {{150, 150}, card_raw}, {{199, 199}, card_raw}, {{201, 150}, nullptr}, {{99, 150}, nullptr},
      {{530, 30}, marker}, {{515, 30}, nullptr}, {{559, 59}, marker},
  };
  for (const auto& p : probes) EXPECT_EQ(tree.control_at(p.at), p.want) << p.at.x << "," << p.at.y;
  // A hovered card grown ×1.12 about its centre takes presses on its grown edge.
  auto* grown = tree.root().make_child<Button>("grown");
  grown->set_rect({{700, 300}, {100, 100}});
  grown->set_pivot({50, 50});
  // Growing 100 units by 0.12 adds 12, shared evenly by the central pivot. The box then covers 694
  // to 806 across and 294 to 406 down, so 695 hits and 693 misses.
  grown->set_scale({1.12f, 1.12f});
  tree.layout();
  EXPECT_EQ(tree.control_at({695, 350}), grown);  // 6 units out on each side
  EXPECT_EQ(tree.control_at({693, 350}), nullptr);
  EXPECT_EQ(tree.control_at({805, 405}), grown);
  click({150, 150});
  click({540, 40});
  EXPECT_EQ(card_hits, 1);
  EXPECT_EQ(marker_hits, 1);
  // Undoes both the holder's offset and its scale: (150 - 100) / 0.5 = 100.
  EXPECT_EQ(card_raw->canvas_to_local({150, 150}), (Vec2{100, 100}));
}

TEST_F(InputTest, ButtonsActOnReleaseOverThemAndWhenEnabled) {
  auto* b = tree.root().make_child<Button>("b");
  b->set_rect({{0, 0}, {100, 40}});
  tree.layout();
  int pressed = 0, clicks = 0;
  b->pressed.connect([&] { ++pressed; });
  b->pressed.connect("click_sound", [&] { ++clicks; });
  b->pressed.connect("click_sound", [&] { ++clicks; });  // replaced, not added
  // The named connection counts once although it was made twice, while the unnamed one beside it
  // is untouched by the replacement.
  click({10, 10});
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(clicks, 1);
  // Released outside: no press.
  tree.input(press({10, 10}));
  EXPECT_EQ(b->state(), ButtonState::Pressed);
  tree.input(motion({300, 300}, mask_of(kButtonLeft)));
  EXPECT_EQ(b->state(), ButtonState::Normal);  // held, but the pointer left
  tree.input(press({300, 300}, false));
  EXPECT_EQ(pressed, 1);
  b->set_disabled(true);
  click({10, 10});
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(b->state(), ButtonState::Disabled);
  b->set_disabled(false);
  b->set_toggle_mode(true);
  std::vector<bool> toggles;
  b->toggled.connect([&](bool on) { toggles.push_back(on); });
  click({10, 10});
  click({10, 10});
  // Sets the toggle without a signal, so the list keeps the two entries from the clicks. A toggle
  // that is on reports Pressed even with no button held.
  b->set_on_no_signal(true);
  EXPECT_EQ(toggles, (std::vector<bool>{true, false}));
  EXPECT_EQ(b->state(), ButtonState::Pressed);
}

TEST_F(InputTest, HoverTooltipAndHandCursor) {
  auto* panel = tree.root().make_child<Control>("panel");
  panel->set_rect({{0, 0}, {200, 200}});
  panel->set_tooltip("Panneau");
  auto* b = panel->make_child<TextureButton>("b");
  b->set_rect({{10, 10}, {50, 50}});
  tree.layout();
  int entered = 0, exited = 0;
  b->mouse_entered.connect([&] { ++entered; });
  b->mouse_exited.connect([&] { ++exited; });
  tree.input(motion({20, 20}));
  EXPECT_EQ(tree.hovered(), b);
  EXPECT_TRUE(b->hovered());
  EXPECT_EQ(b->state(), ButtonState::Hover);
  EXPECT_TRUE(tree.hand_cursor());
  EXPECT_EQ(tree.tooltip_text(), "");  // not yet rested
  // The delay is measured on the injected clock, so advancing it is enough: no further event or
  // frame is needed before the text appears. The button has no tooltip of its own, so the panel's
  // is used.
  clock.advance(SceneTree::TOOLTIP_DELAY);
  EXPECT_EQ(tree.tooltip_text(), "Panneau");  // from the ancestor
  tree.input(motion({100, 100}));
  EXPECT_EQ(tree.hovered(), panel);
  EXPECT_FALSE(tree.hand_cursor());
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(exited, 1);
  // Freeing the hovered control leaves no dangling hover.
  panel->queue_free();
  // queue_free only marks the panel; the flush destroys it together with the button inside. The
  // hover, which was on the panel, must be cleared at that moment.
  tree.flush_frees();
  EXPECT_EQ(tree.hovered(), nullptr);
}

TEST_F(InputTest, FocusTakesKeysAndTheRestGoesToTheMap) {
  auto* edit = tree.root().make_child<LineEdit>("Edit");
  edit->set_rect({{0, 0}, {300, 40}});
  auto* dim = tree.root().make_child<ColorRect>("dim", Color{0, 0, 0, 0.5f});
  dim->set_rect({{0, 100}, {1000, 400}});
  tree.layout();
  std::vector<int> keys;
  // Added beside the fixture's handler, which reduces keys to "other" and would lose which key it
  // was.
  tree.unhandled_input.connect([&](const InputEvent& e) {
    if (e.type == InputType::Key) keys.push_back(e.key);
  });
  // Nothing has the focus yet, so the key goes straight to the map.
  tree.input(key(kKeyEscape));
  EXPECT_EQ(keys, (std::vector<int>{kKeyEscape}));
  click({10, 10});
  EXPECT_EQ(tree.focused(), edit);
  EXPECT_TRUE(edit->has_focus());
  tree.input(text("é"));
  tree.input(key(kKeyEscape));  // the edit does not use it: it goes on
  EXPECT_EQ(edit->text(), "é");
  EXPECT_EQ(keys.size(), 2u);
  // A press on the dim layer: swallowed, and the focus drops.
  unhandled.clear();
  // The point is inside the dim rectangle, which covers y from 100 to 500. It consumes both press
  // and release, so the map's list stays empty.
  click({500, 300});
  EXPECT_EQ(tree.focused(), nullptr);
  EXPECT_TRUE(unhandled.empty());
  // Hidden controls do not get keys.
  edit->grab_focus();
  // Hidden while it still holds the focus, so this checks that visibility is considered when text
  // is delivered and not just when focus is given.
  edit->hide();
  tree.input(text("x"));
  EXPECT_EQ(edit->text(), "é");
}

TEST_F(InputTest, TouchDrivesTheMouseWithTheFirstFingerOnly) {
  auto* b = tree.root().make_child<Button>("b");
  b->set_rect({{0, 0}, {100, 100}});
  tree.layout();
  int pressed = 0;
  b->pressed.connect([&] { ++pressed; });
  std::vector<std::pair<InputType, int>> raw;
  tree.unhandled_input.connect([&](const InputEvent& e) {
    if (e.type == InputType::TouchDown || e.type == InputType::TouchUp || e.type == InputType::TouchDrag)
      raw.push_back({e.type, e.finger});
  });
  auto touch = [](InputType t, int finger, Vec2 p) {
    InputEvent e;
    e.type = t;
    e.finger = finger;
    e.pos = p;
    return e;
  };
  tree.input(touch(InputType::TouchDown, 0, {50, 50}));
  // The second finger goes down, moves and lifts on the same button without producing a press. The
  // single count comes from the first finger's release.
  tree.input(touch(InputType::TouchDown, 1, {60, 60}));  // second finger, on the button too
  tree.input(touch(InputType::TouchDrag, 1, {70, 70}));
  tree.input(touch(InputType::TouchUp, 1, {70, 70}));
  tree.input(touch(InputType::TouchUp, 0, {50, 50}));
  EXPECT_EQ(pressed, 1);
  EXPECT_TRUE(raw.empty()) << "fingers that come down on a control stay with it";
  // Fingers on the world reach it; one that starts on the world keeps
  // reaching it over a control, and one that starts on the control never
  // does, wherever it moves.
  tree.input(touch(InputType::TouchDown, 2, {300, 300}));
  tree.input(touch(InputType::TouchDown, 3, {40, 40}));
  tree.input(touch(InputType::TouchDrag, 2, {50, 50}));
  tree.input(touch(InputType::TouchDrag, 3, {400, 400}));
  tree.input(touch(InputType::TouchUp, 3, {400, 400}));
  tree.input(touch(InputType::TouchUp, 2, {50, 50}));
  const std::vector<std::pair<InputType, int>> world = {
      {InputType::TouchDown, 2}, {InputType::TouchDrag, 2}, {InputType::TouchUp, 2}};
  EXPECT_EQ(raw, world);
  tree.set_touch_emulates_mouse(false);
  tree.input(touch(InputType::TouchDown, 0, {50, 50}));
  tree.input(touch(InputType::TouchUp, 0, {50, 50}));
  // The unchanged count shows that a tap does not press once emulation is off. It also covers the
  // round before: neither the finger that slid onto the button nor the one that slid off it
  // pressed.
  EXPECT_EQ(pressed, 1);
}

TEST_F(InputTest, DraggingAScrollAreaOverAButtonScrollsAndCancelsThePress) {
  auto* scroll = tree.root().make_child<ScrollContainer>("scroll");
  scroll->set_rect({{0, 0}, {200, 200}});
  auto* list = scroll->make_child<VBoxContainer>("list");
  std::vector<Button*> rows;
  for (int i = 0; i < 10; ++i) {
    auto* b = list->make_child<Button>("row" + std::to_string(i));
    b->set_custom_minimum_size({200, 60});
    rows.push_back(b);
  }
  tree.layout();
  int pressed = 0;
  rows[0]->pressed.connect([&] { ++pressed; });
  const int held = mask_of(kButtonLeft);
  // With rows at least 60 units high, y = 150 falls on row 2. Five units of movement leave its
  // press alive; the later 50 pass the threshold and hand the drag to the scroll area.
  tree.input(press({100, 150}));
  tree.input(motion({100, 145}, held));  // under the threshold: still a press
  EXPECT_TRUE(rows[2]->held());
  tree.input(motion({100, 100}, held));
  tree.input(motion({100, 50}, held));
  tree.input(press({100, 50}, false));
  EXPECT_FALSE(rows[2]->held());
  // The pointer went from 150 to 50. The full 100 counts, including the part travelled before the
  // threshold was crossed.
  EXPECT_NEAR(scroll->scroll().y, 100, 1e-3);  // the content followed the pointer from the press
  EXPECT_EQ(pressed, 0);
  // Wheel over a row scrolls the area.
  InputEvent wheel;
  wheel.type = InputType::Wheel;
  wheel.pos = {100, 100};
  wheel.wheel = {0, -1};
  tree.input(wheel);
  // One wheel step down adds 80 units to the 100 already scrolled.
  EXPECT_NEAR(scroll->scroll().y, 180, 1e-3);
  // A click without movement still presses.
  tree.input(press({100, 10}));
  tree.input(press({100, 10}, false));
  tree.layout();
  EXPECT_EQ(pressed, 0);  // row 0 is scrolled away: another row got it
  scroll->set_scroll({0, 0});
  // The rows must be laid out again for the new scroll position before the click, so that y = 10
  // is on row 0.
  tree.layout();
  click({100, 10});
  EXPECT_EQ(pressed, 1);
}

TEST_F(InputTest, RemovingARowFromItsOwnPressHandler) {
  auto* list = tree.root().make_child<VBoxContainer>("list");
  list->set_rect({{0, 0}, {200, 400}});
  for (int i = 0; i < 3; ++i) {
    auto* b = list->make_child<Button>("row" + std::to_string(i));
    b->set_custom_minimum_size({200, 40});
    // The button asks for its own removal while its signal is still being emitted. Deferring the
    // deletion lets the emission finish first; destroying it here would pull the signal from under
    // its caller.
    b->pressed.connect([b] { b->queue_free(); });
  }
  tree.layout();
  // A weak reference turns false once the button is destroyed, which a raw pointer could not show.
  // It does so right after the click, without an explicit flush.
  auto first = static_cast<Control*>(list->child(0))->ref<Control>();
  click({10, 10});
  EXPECT_FALSE(first);
  EXPECT_EQ(list->child_count(), 2u);
  tree.layout();
  EXPECT_EQ(list->child(0)->name(), "row1");
  // The layout closes the gap, so the second row moves up to the top.
  EXPECT_EQ(static_cast<Control*>(list->child(0))->position().y, 0);
}

// Gives each test a focused line edit, so text and keys arrive without a click first. The base
// fixture is built before this constructor runs, so the tree is ready to take the control.
struct LineEditTest : InputTest {
  LineEdit* edit;
  std::vector<std::string> changes, submits;
  LineEditTest() {
    Theme::set_default_font(Font::open(VH_TEST_FONT_DIR "/DejaVuSans.ttf"));
    edit = tree.root().make_child<LineEdit>("Edit");
    edit->set_rect({{0, 0}, {300, 40}});
    tree.layout();
    edit->text_changed.connect([this](const std::string& t) { changes.push_back(t); });
    edit->text_submitted.connect([this](const std::string& t) { submits.push_back(t); });
    edit->grab_focus();
  }
  // The default font is shared by the whole process, so it is reset here to keep later tests from
  // inheriting it.
  ~LineEditTest() override { Theme::set_default_font(nullptr); }
};

TEST_F(LineEditTest, Utf8EditingCaretAndSelection) {
  tree.input(text("Zoé"));
  tree.input(text(" «œ»"));
  EXPECT_EQ(edit->text(), "Zoé «œ»");
  // The caret counts characters, not bytes: the text has 7 characters but takes 11 bytes in UTF-8.
  EXPECT_EQ(edit->caret(), 7);
  struct Step {
    InputEvent ev;
    std::string text;
    int caret;
  };
  // The steps build on each other, each starting from the text, caret and selection the one before
  // left. Shift+Left moves the caret from 5 to 4 and selects one character, which the dash
  // replaces, bringing it back to 5. Ctrl+A selects the text but leaves the caret, and the next
  // character replaces the whole.
  const Step steps[] = {
      {key(kKeyBackspace), "Zoé «œ", 6},
      {key(kKeyLeft), "Zoé «œ", 5},
      {key(kKeyLeft, kModShift), "Zoé «œ", 4},  // selects "«"
      {text("—"), "Zoé —œ", 5},
      {key(kKeyHome), "Zoé —œ", 0},
      {key(kKeyDelete), "oé —œ", 0},
      {key(kKeyEnd), "oé —œ", 5},
      {key('a', kModCtrl), "oé —œ", 5},
      {text("…"), "…", 1},
  };
  for (const auto& s : steps) {
    tree.input(s.ev);
    EXPECT_EQ(edit->text(), s.text);
    EXPECT_EQ(edit->caret(), s.caret);
  }
  EXPECT_EQ(changes.back(), "…");
  EXPECT_EQ(changes.size(), 2u + 4u);  // two typings, backspace, replace, delete, replace
  tree.input(key(kKeyEnter));
  EXPECT_EQ(submits, (std::vector<std::string>{"…"}));
}

TEST_F(LineEditTest, LimitsModesAndClipboard) {
  edit->set_max_length(5);
  tree.input(text("abcdefgh"));
  // Typing beyond the limit is cut to what fits rather than refused, and it counts as one change.
  EXPECT_EQ(edit->text(), "abcde");
  edit->set_text("ü");  // from code: no signal
  EXPECT_EQ(changes, (std::vector<std::string>{"abcde"}));
  edit->caret_to_end();
  EXPECT_EQ(edit->caret(), 1);

  // Zero lifts the limit, which the twelve characters after the paste below rely on.
  edit->set_max_length(0);
  edit->set_text("secret");
  edit->set_secret(true);
  EXPECT_EQ(edit->shown_text(), "••••••");
  edit->select_all();
  tree.input(key('c', kModCtrl));
  EXPECT_EQ(tree.clipboard().text(), "");  // nothing leaves a secret field
  edit->set_secret(false);
  // The selection outlives the change of mode, so the same shortcut now copies without selecting
  // again.
  tree.input(key('c', kModCtrl));
  EXPECT_EQ(tree.clipboard().text(), "secret");
  // Moving to the end drops the selection. Otherwise the paste would replace the text instead of
  // doubling it.
  tree.input(key(kKeyEnd));
  tree.input(key('v', kModCtrl));
  EXPECT_EQ(edit->text(), "secretsecret");

  edit->set_editable(false);
  tree.input(text("x"));
  tree.input(key(kKeyBackspace));
  EXPECT_EQ(edit->text(), "secretsecret");
  edit->set_text("");
  edit->set_placeholder("Pseudo");
  EXPECT_EQ(edit->placeholder(), "Pseudo");
}

TEST_F(LineEditTest, ClickPlacesTheCaret) {
  edit->set_text("abcdef");
  auto f = Theme::default_font();
  // The boundary after "c", found from the style's left margin, the 6 units of inner space and the
  // width of three letters. It has to match where the edit starts its text. The click lands one
  // unit further right, closest to caret 3.
  float x = StyleBox::flat({}).margin(kLeft) + 6 + f->width("abc", Theme::default_font_size());
  click({x + 1, 20});
  EXPECT_EQ(edit->caret(), 3);
}

TEST_F(InputTest, SliderSetsByPressAndStepsAndCanBeSetSilently) {
  auto* s = tree.root().make_child<Slider>("volume");
  s->set_rect({{0, 0}, {220, 30}});  // track from 10 to 210
  tree.layout();
  std::vector<double> values;
  s->value_changed.connect([&](double v) { values.push_back(v); });
  // The track is 200 units long, so (110 - 10) / 200 = 0.5.
  click({110, 15});
  EXPECT_NEAR(s->value(), 0.5, 1e-9);
  tree.input(press({10, 15}));
  // Here (62 - 10) / 200 = 0.26, which snaps to the nearest step. The release at the same place
  // adds no further value.
  tree.input(motion({62, 15}, mask_of(kButtonLeft)));  // 0.26 → snapped to 0.25
  tree.input(press({62, 15}, false));
  EXPECT_NEAR(s->value(), 0.25, 1e-9);
  s->set_value_no_signal(0.8);
  EXPECT_NEAR(s->value(), 0.8, 1e-9);
  // Clamped to the upper end and signalled as 1. The silent 0.8 before it is missing from the
  // list, which leaves four values.
  s->set_value(2);
  EXPECT_EQ(s->value(), 1);
  ASSERT_EQ(values.size(), 4u);  // 0.5, 0 (press at the left end), 0.25, 1
  EXPECT_NEAR(values[1], 0, 1e-9);
}

TEST_F(InputTest, OptionButtonOpensAListAboveEverythingAndReportsAChoice) {
  auto* page = tree.root().make_child<Control>("page");
  page->set_rect({{0, 0}, {1000, 500}});
  auto* opt = page->make_child<OptionButton>("language");
  opt->set_rect({{100, 100}, {200, 40}});
  opt->add_item("Français");
  opt->add_item("English");
  EXPECT_EQ(opt->selected(), 0);
  EXPECT_EQ(opt->text(), "Français");
  // Added to the root after the page, so it would cover the list if the popup were opened inside
  // the page's own branch.
  tree.root().make_child<Control>("above")->set_rect({{0, 0}, {50, 50}});  // built later, still below the list
  tree.layout();
  std::vector<int> chosen;
  opt->item_selected.connect([&](int i) { chosen.push_back(i); });
  click({150, 120});
  ASSERT_TRUE(opt->is_open());
  auto* list = static_cast<Control*>(tree.root().get_node("option_popup/list"));
  ASSERT_NE(list, nullptr);
  Rect2 r = list->canvas_rect();
  // The list opens under the button: its bottom edge is at 100 + 40 = 140, and a gap of 2 makes
  // 142.
  EXPECT_EQ(r.pos, (Vec2{100, 142}));
  auto* second = static_cast<Control*>(list->get_node("items/item1"));
  click(second->canvas_rect().pos + Vec2{5, 5});
  EXPECT_FALSE(opt->is_open());
  EXPECT_EQ(chosen, (std::vector<int>{1}));
  EXPECT_EQ(opt->text(), "English");
  // A press outside closes it without a choice; disabled, it does not open.
  click({150, 120});
  click({900, 400});
  EXPECT_FALSE(opt->is_open());
  // Closing takes effect at once for is_open, but the popup node stays findable until the queued
  // deletion is carried out.
  tree.flush_frees();
  EXPECT_EQ(tree.root().get_node("option_popup"), nullptr);
  opt->set_disabled(true);
  click({150, 120});
  EXPECT_FALSE(opt->is_open());
  EXPECT_EQ(chosen.size(), 1u);
  // Choosing from code changes the selection without reporting it, so the list still holds the one
  // choice made by a click.
  opt->select(0);
  EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(InputTest, ADragStartedOnTheMapStaysWithTheMapOverControls) {
  auto* root_ui = tree.root().make_child<Control>("root");
  root_ui->set_anchors_preset(Preset::FullRect);
  root_ui->set_mouse_filter(MouseFilter::Pass);  // presses on empty areas reach the map
  auto* b = root_ui->make_child<Button>("b");
  b->set_rect({{400, 0}, {100, 100}});
  tree.layout();
  int pressed = 0, map_motion = 0;
  b->pressed.connect([&] { ++pressed; });
  tree.unhandled_input.connect([&](const InputEvent& e) { map_motion += e.type == InputType::MouseMotion; });
  const int held = mask_of(kButtonLeft);
  // Nobody stops this press, so it reaches the map, and the map then owns the pointer until the
  // release. That is why the release over the button arrives as unhandled and does not press it.
  tree.input(press({100, 50}));
  tree.input(motion({450, 50}, held));  // over the button, still the map's drag
  tree.input(motion({600, 50}, held));
  tree.input(press({450, 50}, false));
  EXPECT_EQ(map_motion, 2);
  EXPECT_EQ(unhandled, (std::vector<std::string>{"press", "other", "other", "release"}));
  EXPECT_EQ(pressed, 0);
  // Afterwards the button works again and motion over it is its own.
  click({450, 50});
  EXPECT_EQ(pressed, 1);
  // With no button held, motion is routed by position again: the button takes it and the map's
  // count stays at 2.
  tree.input(motion({460, 50}));
  EXPECT_EQ(map_motion, 2);
}
