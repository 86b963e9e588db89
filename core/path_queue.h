// `PendingThumbs`: the paths waiting for a thumbnail, head first. Membership ignores letter case
// by the user's locale, as the line lists' search does. Every operation is a hashed or ordered
// look-up, so a queue of 100,000 paths that loses its head every tick and takes drawn entries in
// front stays cheap: each path's case-free hashes are computed once, when it is queued, and ask
// the locale only as the line lists' search does.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/line_list.h"
#include "platform/text.h"

namespace velmora {

class PathQueue {
 public:
  // `text` is non-owning and must outlive the queue.
  explicit PathQueue(TextCompare& text) : text_(&text) {}

  int Count() const { return static_cast<int>(live_); }
  bool Empty() const { return live_ == 0; }
  // The head; the queue must not be empty.
  const std::string& Head() const { return nodes_.front().path; }
  void RemoveHead();

  // At the end. `key` is the path's, for a caller that has looked it up already.
  void Add(std::string path);
  void Add(std::string path, const CaseKey& key);
  // In front of the head.
  void InsertAtHead(std::string path);

  // Some queued path equals `path` without regard to case.
  bool Contains(std::string_view path) const;
  bool Contains(const CaseKey& key) const;
  // Removes the first queued path equal to `path` without regard to case; false when none.
  bool RemoveFirst(std::string_view path);

  void Clear();

  // The paths from the head on; `limit` < 0 for all.
  std::vector<std::string> Lines(int limit = -1) const;

 private:
  struct Node {
    std::string path;
    mutable CaseHashes hashes;  // the locale hash may come later
    bool live = true;
  };
  Node& At(std::int64_t place) { return nodes_[static_cast<std::size_t>(place - front_)]; }
  const Node& At(std::int64_t place) const {
    return nodes_[static_cast<std::size_t>(place - front_)];
  }
  void Push(std::string&& path, const CaseKey& key);
  // Indexes the path of `key` at `place`.
  void Put(std::int64_t place, const CaseKey& key, const CaseHashes& hashes);
  void Erase(std::int64_t place);
  std::int64_t End() const { return front_ + static_cast<std::int64_t>(nodes_.size()); }
  // The first place holding a path equal to `key`; End() when none.
  std::int64_t Find(const CaseKey& key) const;

  TextCompare* text_;
  // In queue order; a path removed from the middle stays as a dead node until it reaches an end.
  std::deque<Node> nodes_;
  std::size_t live_ = 0;
  mutable CaseIndex<std::int64_t> index_;  // by place: the head's place is front_
  std::int64_t front_ = 0;
};

}  // namespace velmora
