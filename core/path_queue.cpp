#include "core/path_queue.h"

namespace velmora {

void PathQueue::Put(std::int64_t order, std::string path, const CaseHashes& hashes) {
  index_.Put(hashes, order);
  order_.emplace(order, Node{std::move(path), hashes});
}

void PathQueue::Erase(std::map<std::int64_t, Node>::iterator it) {
  index_.Remove(it->second.hashes, it->first);
  order_.erase(it);
  if (order_.empty()) {
    front_ = back_ = 0;
    index_.allLocale = false;
  }
}

std::map<std::int64_t, PathQueue::Node>::const_iterator PathQueue::Find(const CaseKey& key) const {
  if (order_.empty()) return order_.end();
  if (!key.Plain() && !index_.allLocale) {
    // A text that is not plain may equal a plain path: from now on every path has its locale hash.
    index_.allLocale = true;
    for (const auto& [place, node] : order_) {
      if (node.hashes.hasLocale) continue;
      node.hashes = CaseKey(*text_, node.path).Hashes(true);
      index_.locale.emplace(node.hashes.locale, place);
    }
  }
  const std::int64_t none = back_;
  const std::int64_t place = index_.Find(
      key, none, [&](std::int64_t at) -> std::string_view { return order_.at(at).path; });
  return place == none ? order_.end() : order_.find(place);
}

bool PathQueue::Contains(const CaseKey& key) const { return Find(key) != order_.end(); }

void PathQueue::RemoveHead() {
  if (!order_.empty()) Erase(order_.begin());
}

void PathQueue::Add(std::string path) {
  const CaseHashes hashes = CaseKey(*text_, path).Hashes(index_.allLocale);
  Put(back_++, std::move(path), hashes);
}

void PathQueue::Add(std::string path, const CaseKey& key) {
  const CaseHashes hashes = key.Hashes(index_.allLocale);
  Put(back_++, std::move(path), hashes);
}

void PathQueue::InsertAtHead(std::string path) {
  const CaseHashes hashes = CaseKey(*text_, path).Hashes(index_.allLocale);
  Put(order_.empty() ? back_++ : --front_, std::move(path), hashes);
}

bool PathQueue::Contains(std::string_view path) const { return Contains(CaseKey(*text_, path)); }

bool PathQueue::RemoveFirst(std::string_view path) {
  auto found = Find(CaseKey(*text_, path));
  if (found == order_.end()) return false;
  Erase(order_.find(found->first));
  return true;
}

void PathQueue::Clear() {
  order_.clear();
  index_.Clear();
  index_.allLocale = false;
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
