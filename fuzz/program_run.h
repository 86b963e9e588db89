// A whole program in memory over the fake platform, for the targets that fuzz the program's own
// files: they are put into the fake file system, read, shown and written back through the same
// calls the main window makes at start and at Exit. A broken invariant aborts, so libFuzzer
// counts it as a finding.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_root.h"
#include "base/text_lines.h"
#include "collections/collection_database.h"
#include "collections/thumbnail_cache.h"
#include "core/app_state.h"
#include "platform/fake/fake_platform.h"

namespace velmora::fuzz {

inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s\n", what);
  std::abort();
}

struct ProgramRun {
  static constexpr const char* kAppDir = "C:\\Velmora\\";
  static constexpr const char* kDatabase = "C:\\Velmora\\VelmoraSettings.dat";

  ProgramRun() : state(fake.View()) {
    fake.system.modulePath = std::string(kAppDir) + "velmora.exe";
    state.AppDir = kAppDir;
  }

  // The start: the database read and its first collection in the box shown.
  void Start() {
    LoadCollectionDatabase(collections);
    state.Combo.SetItemIndex(0);
    state.CurCollectionName = state.Combo.Count() > 0 ? state.Combo.Item(0) : std::string();
    state.Combo.SetText(state.CurCollectionName);
    LocateCollection(collections);
    LoadCollection(collections);
  }
  // Exit's saves: the shown collection written back, then the database.
  void Exit() {
    StoreCollection(collections);
    SaveCollectionDatabase(collections);
  }
  std::string Database() const {
    return fake.files.Has(kDatabase) ? fake.files.Get(kDatabase) : "";
  }

  FakePlatform fake;
  AppState state;
  MainFormViewSlot view;  // no window: draws nothing
  CollectionParts collections = CollectionPartsOf(state, view);
};

}  // namespace velmora::fuzz
