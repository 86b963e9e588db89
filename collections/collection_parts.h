// What the collection functions (the database, the collection box's commands and the thumbnail
// cache) work on: the parts of the state they read and change, the main window's view and the
// platform services they call. The composition root builds it; every reference outlives it.
#pragma once

#include "core/app_state.h"
#include "core/main_form_view.h"

namespace velmora {

struct CollectionParts {
  ProcessPaths& paths;
  CollectionState& collection;
  ThumbnailState& thumbs;
  ControlModels& controls;
  ProcessFlags& flags;
  // Does nothing until the main window binds it: the first collection is shown before it exists.
  MainFormView& view;
  FileSystem& files;
  Clock& clock;
  MessagePump& pump;
  TextCompare& text;
  Dialogs& dialogs;
};

}  // namespace velmora
