#include "wallpaper/monitor_picking.h"

#include <algorithm>
#include <map>

namespace velmora {

namespace {

bool Contains(const std::vector<int>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

std::vector<int> MonitorPicker::Pick(const std::vector<bool>& portraitMonitors, int count,
                                     WallpaperSelection selection, int& lastIndex,
                                     const RandomFn& random, const PortraitFn& portraitOf) {
  std::erase_if(skipped_, [count](int i) { return i >= count; });
  // Each header is read once per change.
  std::map<int, std::optional<bool>> known;
  auto matches = [&](int index, bool portrait) {
    auto it = known.find(index);
    if (it == known.end()) it = known.emplace(index, portraitOf(index)).first;
    return it->second == portrait;
  };
  std::vector<int> picks;
  for (const bool portrait : portraitMonitors) {
    picks.push_back(selection == WallpaperSelection::NextFile
                        ? NextFile(portrait, count, lastIndex, picks, matches)
                        : RandomDraw(portrait, count, lastIndex, random, matches));
  }
  return picks;
}

int MonitorPicker::NextFile(bool portrait, int count, int& lastIndex, const std::vector<int>& used,
                            const std::function<bool(int, bool)>& matches) {
  // The candidates: the items passed over before, then the list onwards from the last one.
  std::vector<int> candidates;
  const int limit = std::min(kOrientationLookAhead, count);
  for (int i : skipped_)
    if (static_cast<int>(candidates.size()) < limit && !Contains(used, i)) candidates.push_back(i);
  const std::size_t firstOnward = candidates.size();
  // After a switch to a shorter list the last index may lie past its end: it wraps to 0.
  const int next = lastIndex + 1 < count ? lastIndex + 1 : 0;
  for (int step = 0; step < count && static_cast<int>(candidates.size()) < limit; ++step) {
    const int i = (next + step) % count;
    if (!Contains(used, i) && !Contains(skipped_, i)) candidates.push_back(i);
  }
  if (candidates.empty()) {
    // Fewer items than monitors: the list starts over.
    lastIndex = next;
    return lastIndex;
  }
  std::size_t pick = 0;
  for (std::size_t c = 0; c < candidates.size(); ++c)
    if (matches(candidates[c], portrait)) {
      pick = c;
      break;
    }
  const int index = candidates[pick];
  if (pick < firstOnward) {
    std::erase(skipped_, index);
  } else {
    for (std::size_t c = firstOnward; c < pick; ++c) skipped_.push_back(candidates[c]);
    lastIndex = index;
  }
  if (static_cast<int>(skipped_.size()) > kOrientationLookAhead)
    skipped_.erase(skipped_.begin(), skipped_.end() - kOrientationLookAhead);
  return index;
}

int MonitorPicker::RandomDraw(bool portrait, int count, int& lastIndex, const RandomFn& random,
                              const std::function<bool(int, bool)>& matches) {
  if (count < 2) lastIndex = -1;
  int first = -1;
  for (int draw = 0; draw < kOrientationLookAhead; ++draw) {
    int r;
    do {
      r = random(count);
    } while (r == lastIndex);
    if (first < 0) first = r;
    if (matches(r, portrait)) {
      first = r;
      break;
    }
  }
  lastIndex = first;
  return first;
}

}  // namespace velmora
