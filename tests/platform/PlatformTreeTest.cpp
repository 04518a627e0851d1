// The scene tree: structure, lookup, visibility, frame callbacks, deferred
// freeing, weak handles, signals, next-frame calls, timers and tweens.
#include <gtest/gtest.h>

#include "platform/Control.h"
#include "platform/ManualClock.h"
#include "platform/SceneTree.h"

using namespace vh::ui;

namespace {

// Collects the names of the direct children in index order, so one expectation can check both
// membership and order. Grandchildren are left out.
std::vector<std::string> child_names(const Node& n) {
  std::vector<std::string> out;
  for (size_t i = 0; i < n.child_count(); ++i) out.push_back(n.child(i)->name());
  return out;
}

// The clock is declared before the tree, so it is destroyed after it and the pointer given to
// set_clock stays valid for the tree's whole life. GoogleTest builds a new fixture for each test,
// so time and nodes do not carry over.
struct TreeTest : ::testing::Test {
  ManualClock clock;
  SceneTree tree;
  TreeTest() { tree.set_clock(&clock); }
  // Moves the clock before running the frame, so that whatever reads the clock during that frame
  // sees the time at its end. Both get the same dt; running the frame alone would leave timers
  // behind.
  void step(double dt) {
    clock.advance(dt);
    tree.frame(dt);
  }
};

}  // namespace

TEST_F(TreeTest, ChildOrderLookupAndReparenting) {
  Node& root = tree.root();
  auto* a = root.make_child<Node>("a");
  auto* b = root.make_child<Node>("b");
  auto* edit = a->make_child<Control>("Edit");
  EXPECT_EQ(child_names(root), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(root.find_child("Edit"), edit);
  // With false the search stops at the direct children. Edit is a grandchild of the root, so it is
  // not found.
  EXPECT_EQ(root.find_child("Edit", false), nullptr);
  EXPECT_EQ(root.find<Control>("Edit"), edit);
  // The path is followed from the node it is asked on, one name per slash. A name that does not
  // exist gives null.
  EXPECT_EQ(root.get_node("a/Edit"), edit);
  EXPECT_EQ(root.get_node("a/missing"), nullptr);
  EXPECT_EQ(edit->tree(), &tree);

  // Moving a node keeps its handlers and puts it on top of its new parent.
  int fired = 0;
  edit->action.connect([&](const std::string&, const vh::Value&) { ++fired; });
  edit->reparent(b);
  EXPECT_EQ(edit->parent(), b);
  EXPECT_EQ(a->child_count(), 0u);
  edit->action.emit("x", nullptr);
  EXPECT_EQ(fired, 1);

  root.move_child(b, 0);
  EXPECT_EQ(child_names(root), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(b->index(), 0);
  // A node cannot move under its own descendant.
  b->reparent(edit);
  // b now holds edit, so the move would have made a cycle cut off from the root. The request is
  // ignored and b stays where it was.
  EXPECT_EQ(b->parent(), &root);

  // detach hands ownership to the caller: the node lives until owned goes out of scope, with
  // neither tree nor parent.
  auto owned = a->detach();
  EXPECT_EQ(owned->tree(), nullptr);
  EXPECT_EQ(owned->parent(), nullptr);
}

TEST_F(TreeTest, VisibilityInTree) {
  auto* a = tree.root().make_child<Node>("a");
  auto* b = a->make_child<Node>("b");
  int changes = 0;
  a->visibility_changed.connect([&] { ++changes; });
  a->hide();
  a->hide();
  // The second hide changes nothing, so the signal fires once for two calls.
  EXPECT_EQ(changes, 1);
  // Hiding a leaves b's own flag alone; only the check that includes the ancestors turns false.
  // That is why showing a again brings b back without touching it.
  EXPECT_TRUE(b->visible());
  EXPECT_FALSE(b->is_visible_in_tree());
  a->show();
  EXPECT_TRUE(b->is_visible_in_tree());
}

TEST_F(TreeTest, FrameCallbacksRunInTreeOrderAndCanBeSwitchedOff) {
  std::vector<std::string> seen;
  auto* a = tree.root().make_child<Node>("a");
  auto* a1 = a->make_child<Node>("a1");
  auto* b = tree.root().make_child<Node>("b");
  // n is captured by value because the loop variable changes on each turn, while seen is shared by
  // all three callbacks.
  for (Node* n : {a, a1, b}) n->set_frame_callback([&seen, n](double) { seen.push_back(n->name()); });
  step(0.016);
  // A parent runs before its children, and a whole branch before the next sibling: a, then a1,
  // then b.
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "a1", "b"}));
  seen.clear();
  a1->set_frame_enabled(false);
  step(0.016);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));

  double got = 0;
  b->set_frame_callback([&](double dt) { got = dt; });
  step(0.25);
  EXPECT_DOUBLE_EQ(got, 0.25);
}

TEST_F(TreeTest, DeferredFreeInsideOwnHandlerAndWeakHandles) {
  auto* row = tree.root().make_child<Control>("row");
  auto* button = row->make_child<Control>("button");
  // The handles are taken while the nodes are alive. After flush_frees the raw pointers row and
  // button dangle, so the later checks go through the handles.
  auto row_ref = row->ref<Control>();
  auto button_ref = button->ref<Control>();
  int after_free = 0;
  button->action.connect([&](const std::string&, const vh::Value&) {
    // The handler asks to free the parent of the very node that is emitting. Deleting at once
    // would destroy the button and its handler list in the middle of the emission, hence the
    // queue.
    row->queue_free();
    // Still usable until the handler returns.
    EXPECT_EQ(row->name(), "row");
    EXPECT_TRUE(row->is_queued_for_free());
  });
  // Connected second to show that the emission carries on to the next handler after the row has
  // been queued.
  button->action.connect([&](const std::string&, const vh::Value&) { ++after_free; });
  button->action.emit("remove", nullptr);
  EXPECT_EQ(after_free, 1);
  EXPECT_TRUE(row_ref);
  tree.flush_frees();
  EXPECT_FALSE(row_ref);
  // The button was never queued itself; it goes because its parent is freed.
  EXPECT_FALSE(button_ref);
  EXPECT_EQ(button_ref.get(), nullptr);
  EXPECT_EQ(tree.root().child_count(), 0u);

  // Queued twice, and queued with an ancestor: freed once.
  auto* p = tree.root().make_child<Node>("p");
  auto* c = p->make_child<Node>("c");
  c->queue_free();
  c->queue_free();
  // Freeing p destroys c as well, so the entries for c must not lead to a second delete.
  p->queue_free();
  tree.flush_frees();
  EXPECT_EQ(tree.root().child_count(), 0u);
  // The queue is reached without a tree, so it is shared between tests and must be empty when this
  // one ends.
  EXPECT_EQ(Node::free_queue_size(), 0u);
}

TEST_F(TreeTest, NodesFreedDuringFrameCallbacksAreSkipped) {
  auto* a = tree.root().make_child<Node>("a");
  auto* b = tree.root().make_child<Node>("b");
  int b_runs = 0;
  // a runs before b in tree order, so b is queued before its own turn comes and its callback must
  // be passed over.
  a->set_frame_callback([&](double) { b->queue_free(); });
  b->set_frame_callback([&](double) { ++b_runs; });
  step(0.016);
  EXPECT_EQ(b_runs, 0);
  // The test never calls flush_frees: the frame itself empties the queue, which leaves just a.
  EXPECT_EQ(tree.root().child_count(), 1u);
}

TEST(SignalTest, KeyedHandlersReplaceInsteadOfPilingUp) {
  Signal<int> s;
  std::vector<std::string> calls;
  // i is captured by value, so the text tells which of the three handlers survived. They share the
  // key, so the last one, router2, takes the place of the others.
  for (int i = 0; i < 3; ++i) s.connect("router", [&, i](int v) { calls.push_back("router" + std::to_string(i) + ":" + std::to_string(v)); });
  s.connect([&](int v) { calls.push_back("plain:" + std::to_string(v)); });
  EXPECT_EQ(s.count(), 2u);
  s.emit(7);
  EXPECT_EQ(calls, (std::vector<std::string>{"router2:7", "plain:7"}));

  calls.clear();
  // set drops the keyed and the plain handler alike and leaves this one alone.
  s.set([&](int) { calls.push_back("only"); });
  s.emit(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"only"}));

  // A handler replacing itself and adding another during emission: the
  // current emission runs the old list, the next one the new list.
  Signal<> t;
  int first = 0, second = 0;
  t.connect("k", [&] {
    ++first;
    t.connect("k", [&] { ++second; });
    t.connect([&] { ++second; });
  });
  t.emit();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  t.emit();
  // The replaced "k" handler and the plain one added beside it each count once, so second goes
  // from 0 to 2.
  EXPECT_EQ(second, 2);
  int id = t.connect([] {});
  t.disconnect(id);
  t.disconnect("k");
  // Three handlers were connected: "k", the plain one added during the emission, and the one known
  // by id. Removing by id and by key leaves the plain one.
  EXPECT_EQ(t.count(), 1u);
}

TEST_F(TreeTest, ActionCarriesOrderedValues) {
  auto* page = tree.root().make_child<Node>("page");
  std::string kind;
  vh::Value arg;
  page->action.connect([&](const std::string& k, const vh::Value& v) { kind = k, arg = v; });
  vh::Value creds = vh::Value::object();
  creds["email"] = "a@b.c";
  creds["pseudo"] = "Zoé";
  creds["password"] = "x";
  page->action.emit("save", creds);
  EXPECT_EQ(kind, "save");
  // Keys come out in the order they were set; sorted by name, password would come before pseudo.
  // The accented letter is written as it is, not escaped.
  EXPECT_EQ(arg.dump(), R"({"email":"a@b.c","pseudo":"Zoé","password":"x"})");
}

TEST_F(TreeTest, NamedValuesAndFlags) {
  auto* panel = tree.root().make_child<Control>("panel");
  EXPECT_FALSE(panel->has_meta("vh_design_size"));
  // Reading a name that was never set gives a null value, so callers can read without asking
  // has_meta first.
  EXPECT_TRUE(panel->meta("vh_design_size").is_null());
  panel->set_meta("vh_design_size", vh::Value::array({1160, 625}));
  EXPECT_EQ(panel->meta("vh_design_size")[0], 1160);
  panel->remove_meta("vh_design_size");
  EXPECT_FALSE(panel->has_meta("vh_design_size"));

  EXPECT_FALSE(tree.flag("vh_no_auto_guest"));
  tree.set_flag("vh_no_auto_guest", true);
  EXPECT_TRUE(tree.flag("vh_no_auto_guest"));
}

TEST_F(TreeTest, NoticesReachEveryNodeThatAsks) {
  // Records notices in order of arrival. The inherited constructors let make_child build it from a
  // name like a plain Node.
  struct Listener : Node {
    using Node::Node;
    std::vector<Notice> got;
    void notice(Notice n) override { got.push_back(n); }
  };
  auto* outer = tree.root().make_child<Listener>("outer");
  // mid is a plain Node that does not override notice, so this also checks that notices pass
  // through it to its children.
  auto* inner = outer->make_child<Node>("mid")->make_child<Listener>("inner");
  tree.window().set_pixel_size(800, 600);
  tree.notify(Notice::LanguageChanged);
  // The size change sends Resized by itself, before the explicit notify, which gives this order.
  EXPECT_EQ(outer->got, (std::vector<Notice>{Notice::Resized, Notice::LanguageChanged}));
  EXPECT_EQ(inner->got, outer->got);
  tree.window().set_pixel_size(800, 600);  // unchanged: no notice
  EXPECT_EQ(inner->got.size(), 2u);
}

TEST_F(TreeTest, NextFrameCallsCheckTheirTarget) {
  auto* a = tree.root().make_child<Node>("a");
  auto* b = tree.root().make_child<Node>("b");
  int ran_a = 0, ran_b = 0, ran_free = 0;
  tree.call_next_frame(a, [&] { ++ran_a; });
  tree.call_next_frame(b, [&] { ++ran_b; });
  tree.call_next_frame(nullptr, [&] { ++ran_free; });
  b->queue_free();
  tree.flush_frees();
  step(0.016);
  EXPECT_EQ(ran_a, 1);
  // b was freed before the frame, so its call is dropped. The call with a null target has no node
  // to check and runs.
  EXPECT_EQ(ran_b, 0);
  EXPECT_EQ(ran_free, 1);
  // A call queued by a next-frame call waits for the frame after.
  tree.call_next_frame(a, [&] { tree.call_next_frame(a, [&] { ++ran_a; }); });
  step(0.016);
  // The first frame runs only the outer call, which queues the inner one. If calls queued
  // meanwhile ran in the same frame, one that queues itself again would never let the frame end.
  EXPECT_EQ(ran_a, 1);
  step(0.016);
  EXPECT_EQ(ran_a, 2);
}

TEST_F(TreeTest, TimersFireOnTheClockAndSkipFreedOwners) {
  auto* owner = tree.root().make_child<Node>("owner");
  std::vector<int> order;
  tree.after(1.0, [&] { order.push_back(2); });
  // Added after the one second timer but due earlier, so the expected order proves that due time
  // counts, not order of creation.
  tree.after(0.5, [&] { order.push_back(1); });
  tree.after(0.7, [&] { order.push_back(99); }, owner);
  int cancelled = tree.after(0.2, [&] { order.push_back(98); });
  tree.cancel_timer(cancelled);
  step(0.4);
  // At 0.4 the cancelled timer, due at 0.2, would already have fired.
  EXPECT_TRUE(order.empty());
  owner->queue_free();
  step(1.0);
  // The clock jumps from 0.4 to 1.4, past 0.5, 0.7 and 1.0 in one frame. The timers fire in due
  // order, and the one at 0.7 is skipped with its owner.
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(TreeTest, TweenTimelineWithDelayParallelAndCallback) {
  auto* toast = tree.root().make_child<Control>("toast");
  float x = 0, alpha = 1;
  bool done = false;
  auto tw = tree.create_tween(toast);
  // parallel makes the next property start together with the one before it, and delay holds that
  // fade back by 0.5, so it spans 0.5 to 1.0. The callback is a sequential step again and waits
  // for both.
  tw->property([&](float v) { x = v; }, 0.f, 100.f, 1.0)
      .parallel()
      .property([&](float v) { alpha = v; }, 1.f, 0.f, 0.5)
      .delay(0.5)
      .callback([&] {
        done = true;
        toast->queue_free();
      });
  // Values expected after each step, at the summed times 0.25, 0.75 and 1.0. At 0.75 the fade is
  // 0.25 into its 0.5, so alpha is 0.5.
  struct Row { double dt; float x; float alpha; bool done; };
  const Row rows[] = {
      {0.25, 25, 1.0f, false},  // fade not started
      {0.5, 75, 0.5f, false},   // fade half way
      {0.25, 100, 0.0f, true},  // both finished, then the callback
  };
  for (const auto& r : rows) {
    step(r.dt);
    EXPECT_NEAR(x, r.x, 1e-3);
    EXPECT_NEAR(alpha, r.alpha, 1e-3);
    EXPECT_EQ(done, r.done);
  }
  EXPECT_FALSE(tw->running());
  EXPECT_EQ(tree.tween_count(), 0u);
  // The toast queued by the callback is gone by the end of the same frame.
  EXPECT_EQ(tree.root().child_count(), 0u);
}

TEST_F(TreeTest, TweenStopsWhenItsOwnerIsFreed) {
  auto* n = tree.root().make_child<Node>("n");
  int applied = 0;
  auto tw = tree.create_tween(n);
  tw->property([&](float) { ++applied; }, 0.f, 1.f, 1.0);
  step(0.1);
  EXPECT_EQ(applied, 1);
  n->queue_free();
  step(0.1);
  step(0.1);
  // Still one call after two further frames: a tween bound to a freed node must not run its
  // setter, which may use that node.
  EXPECT_EQ(applied, 1);
  EXPECT_FALSE(tw->running());
}

TEST(TweenTest, ALongStepFinishesSeveralSequentialSteps) {
  Tween tw;
  std::vector<float> a, b;
  bool finished = false;
  // The steps last 0.5, 0.25 and 0.5, so the whole tween takes 1.25. No tree is involved: advance
  // is called by hand and returns true while there is more to do.
  tw.property([&](float v) { a.push_back(v); }, 0.f, 1.f, 0.5)
      .interval(0.25)
      .property([&](float v) { b.push_back(v); }, 10.f, 20.f, 0.5);
  tw.finished_signal.connect([&] { finished = true; });
  EXPECT_TRUE(tw.advance(0.6));  // first done, interval 0.1 in
  // The step runs past the end of the first property, yet the setter gets exactly the end value;
  // the remaining 0.1 goes to the interval.
  EXPECT_EQ(a.back(), 1.f);
  EXPECT_TRUE(b.empty());
  EXPECT_TRUE(tw.advance(0.4));  // interval done at 0.75, second step 0.25 in
  // 0.25 of 0.5 is half way from 10 to 20.
  EXPECT_NEAR(b.back(), 15.f, 1e-4);
  // More time than is left: the value stops at 20, the finished signal fires and advance returns
  // false.
  EXPECT_FALSE(tw.advance(1.0));
  EXPECT_EQ(b.back(), 20.f);
  EXPECT_TRUE(finished);
}
