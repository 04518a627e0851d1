/*
 * Keeps a tree in which each parent owns its children through unique_ptr and the children point
 * back with a plain parent_. Adding, detaching and moving keep both directions in step, pass the
 * tree pointer down the branch and then call children_changed() on the parent. Deletion can be put
 * off with queue_free(), which stores weak references until flush_free_queue() runs.
 */
#include "platform/Node.h"

#include <algorithm>

namespace vh::ui {

namespace {
// Nodes waiting to be freed, in the order they were queued. One thread.
std::vector<NodeRef<Node>>& free_queue() {
  static std::vector<NodeRef<Node>> q;
  return q;
}
}  // namespace

// The shared cell holds this node's address until the destructor clears it, which lets its holders
// find out that the node is gone.
Node::Node(std::string name) : name_(std::move(name)), life_(std::make_shared<Node*>(this)) {}

Node::~Node() {
  *life_ = nullptr;
  // Children go first, last child first, while this node still exists.
  while (!children_.empty()) {
    auto c = std::move(children_.back());
    children_.pop_back();
    c->parent_ = nullptr;
  }
}

int Node::index() const {
  if (!parent_) return -1;
  const auto& sib = parent_->children_;
  for (size_t i = 0; i < sib.size(); ++i)
    if (sib[i].get() == this) return int(i);
  return -1;
}

Node* Node::add_child(std::unique_ptr<Node> child) {
  if (!child) return nullptr;
  if (child->parent_) {
    // Already somewhere: move it rather than own it twice.
    auto owned = child->detach();
    // Both pointers own the same node at this point; releasing one keeps the assignment below from
    // deleting it.
    child.release();
    child = std::move(owned);
  }
  Node* raw = child.get();
  raw->parent_ = this;
  children_.push_back(std::move(child));
  // Comes after linking, so entered_tree() already finds the parent in place.
  raw->set_tree(tree_);
  children_changed();
  return raw;
}

std::unique_ptr<Node> Node::detach() {
  if (!parent_) return nullptr;
  Node* p = parent_;
  auto it = std::find_if(p->children_.begin(), p->children_.end(),
                         [this](const auto& c) { return c.get() == this; });
  std::unique_ptr<Node> owned = std::move(*it);
  p->children_.erase(it);
  parent_ = nullptr;
  // Handlers run with the node already unlinked from its parent but tree_ still set. Only the
  // detached node emits, not its descendants.
  if (tree_) exiting_tree.emit();
  set_tree(nullptr);
  p->children_changed();
  return owned;
}

void Node::reparent(Node* new_parent) {
  // is_ancestor_of() also counts the node itself, so a move below itself or its own descendants,
  // which would form a cycle, is refused.
  if (!new_parent || new_parent == parent_ || is_ancestor_of(new_parent)) return;
  if (!parent_) return;  // not owned by a node: the caller holds it
  auto owned = detach();
  new_parent->add_child(std::move(owned));
}

void Node::move_child(Node* child, int to) {
  auto it = std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
  if (it == children_.end()) return;
  auto owned = std::move(*it);
  children_.erase(it);
  // The range is that of the list without the child: among three children, a target of 5 becomes
  // 2, the last place.
  to = std::clamp(to, 0, int(children_.size()));
  children_.insert(children_.begin() + to, std::move(owned));
  children_changed();
}

void Node::clear_children() {
  while (!children_.empty()) {
    auto c = children_.back()->detach();
  }
}

Node* Node::find_child(std::string_view name, bool recursive) const {
  // Direct children are compared first, so a near match wins over a deeper one in an earlier
  // branch.
  for (const auto& c : children_)
    if (c->name_ == name) return c.get();
  if (recursive) {
    for (const auto& c : children_)
      if (Node* n = c->find_child(name, true)) return n;
  }
  return nullptr;
}

Node* Node::get_node(std::string_view path) const {
  const Node* at = this;
  while (at && !path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts are skipped, so a leading slash still starts from this node, not from a root.
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      at = at->parent_;
      continue;
    }
    at = at->find_child(part, false);
  }
  return const_cast<Node*>(at);
}

bool Node::is_ancestor_of(const Node* other) const {
  for (; other; other = other->parent_)
    if (other == this) return true;
  return false;
}

void Node::set_visible(bool v) {
  if (visible_ == v) return;
  visible_ = v;
  visibility_changed_hook();
  visibility_changed.emit();
}

bool Node::is_visible_in_tree() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->visible_) return false;
  return true;
}

void Node::run_frame(double dt) {
  if (!frame_enabled_) return;
  on_frame(dt);
  if (frame_fn_) {
    auto fn = frame_fn_;  // the callback may replace itself
    fn(dt);
  }
}

void Node::queue_free() {
  if (queued_free_) return;
  queued_free_ = true;
  free_queue().push_back(ref());
}

void Node::flush_free_queue() {
  // Freeing may queue more (handlers of exiting_tree): loop until quiet.
  while (!free_queue().empty()) {
    // Taking the batch out lets nodes queued during the loop gather in a fresh list for the next
    // pass.
    auto batch = std::move(free_queue());
    free_queue().clear();
    for (auto& r : batch) {
      Node* n = r.get();
      if (!n) continue;  // freed with an ancestor already
      if (n->parent_) {
        // The node and its subtree are destroyed when this pointer leaves the block.
        auto owned = n->detach();
      } else {
        n->queued_free_ = false;  // not ours to free
      }
    }
  }
}

size_t Node::free_queue_size() { return free_queue().size(); }

const Value& Node::meta(std::string_view key) const {
  static const Value kNull;
  auto it = meta_.find(key);
  return it == meta_.end() ? kNull : it->second;
}

void Node::remove_meta(std::string_view key) {
  auto it = meta_.find(key);
  if (it != meta_.end()) meta_.erase(it);
}

void Node::propagate_notice(Notice n) {
  notice(n);
  // Weak references are collected first because a handler may remove or destroy siblings; children
  // added during the loop are not notified.
  std::vector<NodeRef<Node>> kids;
  for (auto& c : children_) kids.push_back(c->ref());
  for (auto& k : kids)
    if (Node* c = k.get()) c->propagate_notice(n);
}

void Node::set_tree(SceneTree* t) {
  bool entering = t && !tree_;
  tree_ = t;
  for (auto& c : children_) c->set_tree(t);
  // Runs after the recursion, so children enter before their parent, and a direct change from one
  // tree to another does not trigger it.
  if (entering) entered_tree();
}

}  // namespace vh::ui
