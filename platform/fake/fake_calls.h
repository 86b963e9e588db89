// One hook inside every call of every fake: `inside` runs at the start of each call, before the
// call does its work, with the call's name ("RegistryKey::WriteValue", "Desktop::SetDeskWallpaper"
// and so on), as a message that the system delivers while a real call waits (a close sent during
// SetSysColors, a message during a dialog). It does not fire again for the calls it makes itself.
#pragma once

#include <functional>
#include <string>

namespace velmora {

class FakeCalls {
 public:
  std::function<void(const std::string& call)> inside;

  void Enter(const char* call) {
    if (!inside || running_) return;
    running_ = true;
    struct Done {
      bool& running;
      ~Done() { running = false; }
    } done{running_};
    inside(call);
  }

 private:
  bool running_ = false;
};

// A fake's link to the FakeCalls of its FakePlatform; an unlinked fake has no hook.
struct FakeCallSite {
  FakeCalls* calls = nullptr;
  void Inside(const char* call) const {
    if (calls) calls->Enter(call);
  }
};

}  // namespace velmora
