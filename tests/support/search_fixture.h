// The folder scan over the fake platform: TSearch and the auto-search buttons with a scan window
// that shows itself as the real one does (FormActivate once shown, then Timer1 closes it).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/dispatcher.h"
#include "search/auto_search.h"
#include "search/search_form.h"
#include "support/app_fixture.h"

namespace velmora {

class FakeSearchView : public SearchView {
 public:
  FakeSearchView(AppState& state, TSearch& search) : state_(state), search_(search) {
    search_.SetView(this);
  }
  ~FakeSearchView() override { search_.SetView(nullptr); }

  int ShowModal() override {
    shownFolders.push_back(search_.FolderToSearch);
    closed_ = false;
    result_ = kModalCancel;
    Dispatch(state_, [&] { search_.FormActivate(); });
    if (betweenScanAndTimer) betweenScanAndTimer();
    if (!closed_ && timer) Dispatch(state_, [&] { search_.Timer1Timer(); });
    timer = false;  // the window's close stops it
    return result_;
  }
  void SetLabText(const std::string& text) override { labs.push_back(text); }
  void SetTimer1Enabled(bool enabled) override { timer = enabled; }
  void Close(int result) override {
    closed_ = true;
    result_ = result;
  }

  std::vector<std::string> shownFolders;  // FolderToSearch at every showing
  std::vector<std::string> labs;
  bool timer = false;
  std::function<void()> betweenScanAndTimer;

 private:
  AppState& state_;
  TSearch& search_;
  bool closed_ = false;
  int result_ = 0;
};

// Counts the list's repaint requests, to see an update bracket end.
struct ResetCounter : ListObserver {
  void ItemsReset() override { ++resets; }
  void ItemChanged(int) override {}
  int resets = 0;
};

// The fake pump with a hook that runs at every call, before the queued messages.
struct HookedPump : MessagePump {
  explicit HookedPump(FakeMessagePump& inner) : inner(inner) {}
  void ProcessPendingMessages() override {
    if (onPump) onPump();
    inner.ProcessPendingMessages();
  }
  FakeMessagePump& inner;
  std::function<void()> onPump;
};

struct SearchFixture : AppFixture {
  SearchFixture()
      : pump(fake.pump),
        search({.list = state.ListView1,
                .flags = state,
                .decoders = state,
                .pump = pump,
                .folders = *state.platform.folders,
                .system = *state.platform.system}),
        view(state, search),
        folders(state.ListView1, state.ListView2, *state.platform.dialogs, search) {
    state.platform.pump = &pump;
    state.ListView1.SetObserver(&listResets);
  }
  ~SearchFixture() { state.ListView1.SetObserver(nullptr); }

  void Picture(const std::string& path) { fake.files.Put(path, "picture"); }
  std::vector<std::string> Found() const {
    std::vector<std::string> paths;
    for (const WallpaperEntry& entry : state.ListView1.Items()) paths.push_back(entry.path);
    return paths;
  }
  std::vector<std::string> Listed() const {
    std::vector<std::string> paths;
    for (const FolderEntry& entry : state.ListView2.Items()) paths.push_back(entry.path);
    return paths;
  }
  // Runs `command` at the scan's next message pump.
  void AtNextPump(std::function<void()> command) {
    fake.pump.pending.push_back(std::move(command));
  }

  HookedPump pump;
  TSearch search;
  FakeSearchView view;
  AutoSearchFolders folders;
  ResetCounter listResets;
};

}  // namespace velmora
