// `ListLock`: a recursive lock taken only on the user-interface thread, so it never blocks. It
// brackets the operations that rebuild the lists; a handler that runs nested inside one of them
// (through "let pending messages run") can ask whether the lists are being rebuilt.
#pragma once

namespace velmora {

class RecursiveListLock {
 public:
  void Acquire() { ++depth_; }
  void Release() {
    if (depth_ > 0) --depth_;
  }
  bool Held() const { return depth_ > 0; }
  int Depth() const { return depth_; }

 private:
  int depth_ = 0;
};

class ListLockGuard {
 public:
  explicit ListLockGuard(RecursiveListLock& lock) : lock_(lock) { lock_.Acquire(); }
  ~ListLockGuard() { lock_.Release(); }
  ListLockGuard(const ListLockGuard&) = delete;
  ListLockGuard& operator=(const ListLockGuard&) = delete;

 private:
  RecursiveListLock& lock_;
};

}  // namespace velmora
