#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/NodeRef.h"
#include "platform/Signal.h"
#include "core/Value.h"

namespace vh::ui {

class SceneTree;

/// The notices a tree sends to every node that asks (see `Node::notice`).
enum class Notice { Resized, LanguageChanged };

/// A node of the scene tree. Children are owned by their parent and drawn
/// in child order (later children above earlier ones). Nodes carry a name
/// for lookup, a visibility flag, an optional per-frame callback, named
/// values, and the `action` signal through which pages report intents.
class Node {
 public:
  explicit Node(std::string name = {});
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }

  // --- Tree structure -------------------------------------------------
  Node* parent() const { return parent_; }
  SceneTree* tree() const { return tree_; }
  size_t child_count() const { return children_.size(); }
  Node* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  /// Position among the parent's children; -1 without a parent.
  int index() const;

  /// Appends `child` (drawn above the existing children) and returns it.
  Node* add_child(std::unique_ptr<Node> child);
  template <class T>
  T* add(std::unique_ptr<T> child) {
    T* raw = child.get();
    add_child(std::unique_ptr<Node>(std::move(child)));
    return raw;
  }
  /// Constructs a child in place and appends it.
  template <class T, class... A>
  T* make_child(A&&... args) {
    return add(std::make_unique<T>(std::forward<A>(args)...));
  }
  /// Takes this node out of its parent and hands over its ownership.
  std::unique_ptr<Node> detach();
  /// Moves this node, with its children and signal handlers, to the end of
  /// `new_parent`'s children.
  void reparent(Node* new_parent);
  /// Moves `child` to position `to` among this node's children (clamped).
  void move_child(Node* child, int to);
  /// Removes and frees every child at once (not from inside their handlers:
  /// use `queue_free` there).
  void clear_children();

  /// The first descendant (or direct child when `recursive` is false)
  /// named `name`, in depth-first child order; null when none.
  Node* find_child(std::string_view name, bool recursive = true) const;
  template <class T>
  T* find(std::string_view name, bool recursive = true) const {
    return dynamic_cast<T*>(find_child(name, recursive));
  }
  /// A node by a path of child names separated by '/'; null when absent.
  Node* get_node(std::string_view path) const;
  /// Whether `other` is this node or lies beneath it.
  bool is_ancestor_of(const Node* other) const;

  // --- Visibility -----------------------------------------------------
  bool visible() const { return visible_; }
  void set_visible(bool v);
  void show() { set_visible(true); }
  void hide() { set_visible(false); }
  /// Visible itself and every ancestor visible.
  bool is_visible_in_tree() const;

  // --- Frame callback -------------------------------------------------
  /// Called once a frame with the elapsed seconds, while frames are on.
  void set_frame_callback(std::function<void(double)> fn) { frame_fn_ = std::move(fn); }
  void set_frame_enabled(bool on) { frame_enabled_ = on; }
  bool frame_enabled() const { return frame_enabled_; }
  /// Runs the node's per-frame work: `on_frame`, then the callback.
  void run_frame(double dt);

  // --- Lifetime -------------------------------------------------------
  /// Frees the node once the current handler returns (at the next flush of
  /// the tree: after every event and at the end of every frame). Safe
  /// inside a handler of the node itself. A node without a parent is not
  /// owned by the tree and is left alone.
  void queue_free();
  bool is_queued_for_free() const { return queued_free_; }
  /// Frees every queued node; called by the tree.
  static void flush_free_queue();
  static size_t free_queue_size();

  template <class T = Node>
  NodeRef<T> ref() {
    return NodeRef<T>(life_, static_cast<T*>(this));
  }

  // --- Named values ---------------------------------------------------
  void set_meta(std::string_view key, Value v) { meta_[std::string(key)] = std::move(v); }
  bool has_meta(std::string_view key) const { return meta_.find(key) != meta_.end(); }
  /// The value under `key`, null when absent.
  const Value& meta(std::string_view key) const;
  void remove_meta(std::string_view key);

  // --- Notices and signals --------------------------------------------
  /// Receives the tree's notices (resize, language change); a node that
  /// cares overrides it. Children receive the notice after their parent.
  virtual void notice(Notice) {}
  void propagate_notice(Notice n);

  /// One intent of the interface: a kind and an ordered JSON argument.
  Signal<const std::string&, const Value&> action;
  /// Emitted when the node leaves the tree (removed or freed).
  Signal<> exiting_tree;
  Signal<> visibility_changed;

 protected:
  virtual void on_frame(double) {}
  /// A child was added, removed or moved (containers re-lay).
  virtual void children_changed() {}
  virtual void entered_tree() {}
  virtual void visibility_changed_hook() {}

 private:
  friend class SceneTree;
  void set_tree(SceneTree* t);

  std::string name_;
  Node* parent_ = nullptr;
  SceneTree* tree_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  bool visible_ = true;
  bool frame_enabled_ = true;
  bool queued_free_ = false;
  std::function<void(double)> frame_fn_;
  std::map<std::string, Value, std::less<>> meta_;
  std::shared_ptr<Node*> life_;
};

}  // namespace vh::ui
