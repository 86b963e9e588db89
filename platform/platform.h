// Everything the logic needs from outside the process. Built by the program's entry point (the
// Win32 implementation) or by a test (platform/fake); passed by reference, never global. The
// pointers are non-owning: the owner outlives every user.
#pragma once

#include "base/error.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/diagnostics.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/hotkey.h"
#include "platform/message_pump.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "platform/text.h"
#include "platform/windowing.h"

namespace velmora {

struct Platform {
  Registry* registry = nullptr;
  FileSystem* files = nullptr;
  Windowing* windowing = nullptr;
  System* system = nullptr;
  Clock* clock = nullptr;
  MessagePump* pump = nullptr;
  TextCompare* text = nullptr;
  Desktop* desktop = nullptr;
  HotKeys* hotKeys = nullptr;
  Dialogs* dialogs = nullptr;
  FolderListing* folders = nullptr;
  Diagnostics* diagnostics = nullptr;  // null: errors are not written anywhere
};

}  // namespace velmora
