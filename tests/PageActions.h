#pragma once
// The actions a page or window emits, recorded as "kind arg" lines for the
// page tests to compare.

#include <string>
#include <vector>

#include "core/Value.h"
#include "platform/Node.h"

namespace vh::testing_support {

/// Every action a page emits, as "kind arg" (a text argument as it is, any
/// other as its JSON, null as nothing).
struct Emitted {
  std::vector<std::string> list;
  void watch(ui::Node* page) {
    page->action.connect([this](const std::string& kind, const Value& arg) {
      std::string line = kind;
      if (!arg.is_null()) {
        line += ' ';
        line += arg.is_string() ? arg.get<std::string>() : arg.dump();
      }
      list.push_back(std::move(line));
    });
  }
  std::string last() const { return list.empty() ? "" : list.back(); }
};

}  // namespace vh::testing_support
