#include "core/path_queue.h"

#include <functional>

namespace velmora {

namespace {
std::size_t KeyHash(const std::string& key) { return std::hash<std::string>{}(key); }
}  // namespace

void PathQueue::Put(std::int64_t order, std::string path, std::string key) {
  byKey_.emplace(KeyHash(key), order);
  order_.emplace(order, Node{std::move(path), std::move(key)});
}

void PathQueue::Erase(std::map<std::int64_t, Node>::iterator it) {
  auto [first, last] = byKey_.equal_range(KeyHash(it->second.key));
  for (auto place = first; place != last; ++place)
    if (place->second == it->first) {
      byKey_.erase(place);
      break;
    }
  order_.erase(it);
  if (order_.empty()) front_ = back_ = 0;
}

std::map<std::int64_t, PathQueue::Node>::const_iterator PathQueue::FindKey(
    const std::string& key) const {
  auto best = order_.end();
  auto [first, last] = byKey_.equal_range(KeyHash(key));
  for (auto place = first; place != last; ++place) {
    if (best != order_.end() && place->second >= best->first) continue;
    auto node = order_.find(place->second);
    if (node != order_.end() && node->second.key == key) best = node;
  }
  return best;
}

bool PathQueue::ContainsKey(const std::string& key) const { return FindKey(key) != order_.end(); }

void PathQueue::RemoveHead() {
  if (!order_.empty()) Erase(order_.begin());
}

void PathQueue::Add(std::string path) {
  std::string key = text_->SortKeyNoCase(path);
  Add(std::move(path), std::move(key));
}

void PathQueue::Add(std::string path, std::string key) {
  Put(back_++, std::move(path), std::move(key));
}

void PathQueue::InsertAtHead(std::string path) {
  std::string key = text_->SortKeyNoCase(path);
  if (order_.empty()) {
    Put(back_++, std::move(path), std::move(key));
    return;
  }
  Put(--front_, std::move(path), std::move(key));
}

bool PathQueue::Contains(std::string_view path) const {
  if (order_.empty()) return false;
  return ContainsKey(text_->SortKeyNoCase(path));
}

bool PathQueue::RemoveFirst(std::string_view path) {
  if (order_.empty()) return false;
  auto found = FindKey(text_->SortKeyNoCase(path));
  if (found == order_.end()) return false;
  Erase(order_.find(found->first));
  return true;
}

void PathQueue::Clear() {
  order_.clear();
  byKey_.clear();
  front_ = back_ = 0;
}

std::vector<std::string> PathQueue::Lines(int limit) const {
  std::vector<std::string> out;
  for (const auto& [order, node] : order_) {
    if (limit >= 0 && static_cast<int>(out.size()) >= limit) break;
    out.push_back(node.path);
  }
  return out;
}

}  // namespace velmora
