/*
 * Keeps queued paths in a deque tied to stable places: the node at position i has place front_ +
 * i, and the case-free index refers to nodes by place. Additions go through Put, which indexes the
 * path before its node enters the deque; Erase takes it out of the index again. Contains and
 * RemoveFirst rest on Find, which may fill in missing locale hashes although it is const.
 */
#include "core/path_queue.h"

namespace velmora {

void PathQueue::Erase(std::int64_t place) {
  Node& node = At(place);
  index_.Remove(node.hashes, place);
  node.live = false;
  std::string().swap(node.path);
  --live_;
  // Dead nodes are dropped at both ends, so a queue that is not empty has a live head, which Head
  // and RemoveHead rely on. With places 0, 1 and 2, erasing 1 leaves it dead; erasing 0 then pops
  // both, and front_ becomes 2.
  while (!nodes_.empty() && !nodes_.front().live) {
    nodes_.pop_front();
    ++front_;
  }
  while (!nodes_.empty() && !nodes_.back().live) nodes_.pop_back();
  if (nodes_.empty()) Clear();
}

std::int64_t PathQueue::Find(const CaseKey& key) const {
  const std::int64_t none = End();
  if (live_ == 0) return none;
  if (!key.Plain() && !index_.allLocale) {
    // A text that is not plain may equal a plain path: from now on every path has its locale hash.
    index_.allLocale = true;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
      const Node& node = nodes_[i];
      if (!node.live || node.hashes.hasLocale) continue;
      const CaseKey nodeKey(*text_, node.path);
      node.hashes = nodeKey.Hashes(true);
      index_.locale.Insert(node.hashes.locale, front_ + static_cast<std::int64_t>(i),
                           [&](std::int64_t other, std::optional<std::string>& otherKey) {
                             return nodeKey.Equals(At(other).path, otherKey);
                           });
    }
  }
  const std::int64_t place =
      index_.Find(key, none, [&](std::int64_t at) -> std::string_view { return At(at).path; });
  return place;
}

bool PathQueue::Contains(const CaseKey& key) const { return Find(key) != End(); }

void PathQueue::RemoveHead() {
  if (live_ > 0) Erase(front_);
}

void PathQueue::Add(std::string path) {
  const CaseKey key(*text_, path);
  Push(std::move(path), key);
}

void PathQueue::Add(std::string path, const CaseKey& key) { Push(std::move(path), key); }

// `key` may view `path`, which moves only once the key is used up.
void PathQueue::Push(std::string&& path, const CaseKey& key) {
  const CaseHashes hashes = key.Hashes(index_.allLocale);
  Put(End(), key, hashes);
  nodes_.push_back(Node{std::move(path), hashes});
  ++live_;
}

void PathQueue::InsertAtHead(std::string path) {
  const CaseKey key(*text_, path);
  // Places count down in front and may go negative: before a head at 0, the new one gets -1.
  // front_ changes only after Put, which resolves the existing places through At.
  const std::int64_t place = nodes_.empty() ? front_ : front_ - 1;
  const CaseHashes hashes = key.Hashes(index_.allLocale);
  Put(place, key, hashes);
  nodes_.push_front(Node{std::move(path), hashes});
  front_ = place;
  ++live_;
}

void PathQueue::Put(std::int64_t place, const CaseKey& key, const CaseHashes& hashes) {
  index_.Put(key, hashes, place,
             [this](std::int64_t other) -> std::string_view { return At(other).path; });
}

bool PathQueue::Contains(std::string_view path) const { return Contains(CaseKey(*text_, path)); }

bool PathQueue::RemoveFirst(std::string_view path) {
  const std::int64_t place = Find(CaseKey(*text_, path));
  if (place == End()) return false;
  Erase(place);
  return true;
}

void PathQueue::Clear() {
  nodes_.clear();
  live_ = 0;
  index_.Clear();
  index_.allLocale = false;
  front_ = 0;
}

std::vector<std::string> PathQueue::Lines(int limit) const {
  std::vector<std::string> out;
  for (const Node& node : nodes_) {
    // The limit counts live paths only, and 0 gives an empty result.
    if (limit >= 0 && static_cast<int>(out.size()) >= limit) break;
    if (node.live) out.push_back(node.path);
  }
  return out;
}

}  // namespace velmora
