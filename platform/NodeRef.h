#pragma once
#include <memory>

namespace vh::ui {

class Node;

/// A weak handle to a node: it reads as null once the node is freed, so
/// holders of rows or windows that a handler freed can tell.
template <class T>
class NodeRef {
 public:
  NodeRef() = default;
  NodeRef(std::shared_ptr<Node*> life, T* node) : life_(std::move(life)), node_(node) {}

  /// The node, or null when it has been freed (or the handle is empty).
  T* get() const { return life_ && *life_ ? node_ : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  std::shared_ptr<Node*> life_;
  T* node_ = nullptr;
};

}  // namespace vh::ui
