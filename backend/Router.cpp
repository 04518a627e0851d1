// Binding handlers to the route table's rows and finding a request's row.

#include "backend/Router.h"

#include "backend/ServiceSupport.h"

namespace vh::backend {

// Finds the row for a request by comparing path segments, with patterns and handlers held under
// the same index as the table. Services bind handlers by row name first; find then gives the index
// for fetching them. Binding mistakes are collected, not thrown, so problems() should be read
// after all binding. The table is kept by reference and must outlive the router.
Router::Router(const std::vector<api::Route>& table) : table_(table), handlers_(table.size()) {
  for (const api::Route& r : table_) patterns_.push_back(split_path(std::string(r.pattern)));
}

void Router::bind(std::string_view name, Handler handler) {
  for (size_t k = 0; k < table_.size(); ++k)
    if (table_[k].name == name) {
      // The mistake is noted, but the later handler still replaces the earlier one.
      if (handlers_[k]) problems_.push_back("route " + std::string(name) + " is bound twice");
      handlers_[k] = std::move(handler);
      return;
    }
  problems_.push_back("a handler is bound to " + std::string(name) + ", which no route has");
}

std::vector<std::string> Router::problems() const {
  std::vector<std::string> out = problems_;
  for (size_t k = 0; k < table_.size(); ++k)
    if (!handlers_[k]) out.push_back("route " + std::string(table_[k].name) + " has no handler");
  return out;
}

size_t Router::find(const std::string& method, const std::string& path, std::string_view only,
                    std::vector<std::string>& params) const {
  const std::string prefix = "/api/";
  if (path.compare(0, prefix.size(), prefix) != 0) throw ApiError{404, "introuvable"};
  const std::vector<std::string> parts = split_path(path.substr(prefix.size()));
  // Separates 405 from 404. The search goes on after a method mismatch, since another row may have
  // the same path.
  bool path_known = false;
  for (size_t k = 0; k < table_.size(); ++k) {
    const api::Route& r = table_[k];
    if (!only.empty() && r.name != only) continue;
    const std::vector<std::string>& pattern = patterns_[k];
    if (pattern.size() != parts.size()) continue;
    std::vector<std::string> got;
    bool match = true;
    for (size_t i = 0; i < parts.size() && match; ++i) {
      // Pattern {a, *} against {a, 7} captures "7"; an empty segment does not match.
      if (pattern[i] == "*") {
        if (parts[i].empty()) match = false;
        got.push_back(parts[i]);
      } else if (pattern[i] != parts[i]) {
        match = false;
      }
    }
    if (!match) continue;
    path_known = true;
    if (method == r.method) {
      params = std::move(got);
      return k;
    }
  }
  if (path_known) throw ApiError{405, "méthode non permise"};
  throw ApiError{404, "introuvable"};
}

}  // namespace vh::backend
