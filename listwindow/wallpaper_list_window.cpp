#include "listwindow/wallpaper_list_window.h"

namespace velmora {

namespace {

VirtualListBinding::Model WallpaperModel(WallpaperList& list, std::function<int(int)> image) {
  VirtualListBinding::Model model;
  model.count = [&list] { return list.Count(); };
  model.selected = [&list](int i) { return list.Selected(i); };
  model.setSelected = [&list](int i, bool on) { list.SetSelected(i, on); };
  model.text = [&list](int i, int column) -> const std::string* {
    if (i < 0 || i >= list.Count()) return nullptr;
    const WallpaperEntry& entry = list.Item(i);
    return column == 0 ? &entry.caption : &entry.path;
  };
  model.image = std::move(image);
  return model;
}

}  // namespace

WallpaperListWindow::WallpaperListWindow(HWND list, AppState& state,
                                         std::function<int(int index)> image)
    : state_(state),
      binding_(list, WallpaperModel(state.ListView1, std::move(image)), *state.platform.text) {
  state_.ListView1.SetObserver(&binding_);
  binding_.ItemsReset();
}

WallpaperListWindow::~WallpaperListWindow() { state_.ListView1.SetObserver(nullptr); }

std::vector<std::string> WallpaperListWindow::ReadDrop(HDROP drop) {
  struct Finish {
    HDROP drop;
    ~Finish() { ::DragFinish(drop); }
  } finish{drop};
  std::vector<std::string> names;
  const UINT count = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = ::DragQueryFileA(drop, i, nullptr, 0);
    std::string name(length + 1, '\0');
    const UINT copied = ::DragQueryFileA(drop, i, name.data(), length + 1);
    name.resize(std::min(copied, length));
    names.push_back(std::move(name));
  }
  return names;
}

}  // namespace velmora
