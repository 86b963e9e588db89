#include "core/path_queue.h"

#include <algorithm>

namespace velmora {

void PathQueue::Put(std::int64_t order, std::string path, std::string key) {
  std::vector<std::int64_t>& places = byKey_[key];
  places.insert(std::lower_bound(places.begin(), places.end(), order), order);
  order_.emplace(order, Node{std::move(path), std::move(key)});
}

void PathQueue::Erase(std::map<std::int64_t, Node>::iterator it) {
  auto found = byKey_.find(it->second.key);
  if (found != byKey_.end()) {
    std::vector<std::int64_t>& places = found->second;
    auto place = std::lower_bound(places.begin(), places.end(), it->first);
    if (place != places.end() && *place == it->first) places.erase(place);
    if (places.empty()) byKey_.erase(found);
  }
  order_.erase(it);
  if (order_.empty()) front_ = back_ = 0;
}

void PathQueue::RemoveHead() {
  if (!order_.empty()) Erase(order_.begin());
}

void PathQueue::Add(std::string path) {
  std::string key = text_->SortKeyNoCase(path);
  Add(std::move(path), std::move(key));
}

void PathQueue::Add(std::string path, std::string key) { Put(back_++, std::move(path), std::move(key)); }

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
  auto found = byKey_.find(text_->SortKeyNoCase(path));
  if (found == byKey_.end()) return false;
  Erase(order_.find(found->second.front()));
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
