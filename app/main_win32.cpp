// The program's entry point: the start-up block, the five windows and the run loop.
#include <windows.h>
// The headers below need windows.h first.
#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>
#include <memory>

#include "app/about_window.h"
#include "app/app_icon.h"
#include "app/app_root.h"
#include "app/application_window.h"
#include "app/main_window.h"
#include "app/show_instance_window.h"
#include "app/startup.h"
#include "core/dispatcher.h"
#include "platform/win32/scoped_handle.h"
#include "platform/win32/win32_platform.h"
#include "search/search_window.h"
#include "settings/options_window.h"
#include "ui/command_button.h"
#include "ui/window_classes.h"
#include "wallpaper/progress_window.h"

using namespace velmora;

namespace {

thread_local bool workerCom = false;
// Thumbnail workers: COM for the codecs, and below the UI thread so that it never waits.
void StartWorkerCom() {
  ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_LOWEST);
  workerCom = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}
void EndWorkerCom() {
  if (workerCom) ::CoUninitialize();
}

// Every message of every loop reaches AppMessage first, then the keyboard navigation of the
// window it is for.
bool FilterMessage(AppState& state, TMainForm& form, MSG& message) {
  bool handled = false;
  Dispatch(state, "AppMessage", [&] { handled = form.AppMessage(message.message); });
  if (handled) return true;
  if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) {
    if (ClickFocusedButtonOnEnter(message)) return true;
    HWND root = ::GetAncestor(message.hwnd, GA_ROOT);
    if (root && ::IsDialogMessageA(root, &message)) return true;
  }
  return false;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  Win32Platform win32;
  Platform platform = win32.View();
  AppState state(platform);  // in memory only: a copy that hands off touches nothing

  ApplicationWindow application(state.Messages);
  std::string modulePath = win32.system.ModulePath();
  if (modulePath.empty()) modulePath = "velmora.exe";  // still one title that every copy shares
  const std::string title = AppTitleFromModulePath(modulePath, win32.text);
  InstanceCheck check;
  Dispatch(state, "the check for a running copy", [&] {
    check = CheckForRunningInstance(platform, kApplicationClass, title, [&] {
      application.Create(title);
      return reinterpret_cast<WindowHandle>(application.Handle());
    });
  });
  if (!application.Handle()) return 1;
  win32.dialogs.applicationWindow = reinterpret_cast<WindowHandle>(application.Handle());
  if (check.HandedOff) {
    // Gone before the guard lets the next copy look, so that it finds only the running one.
    application.Destroy();
    check.Guard.reset();
    return 0;
  }

  const ScopedCom com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);  // dialogs, codecs
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES |
                                                     ICC_PROGRESS_CLASS | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);

  Dispatch(state, "opening the settings key",
           [&] { state.SettingsKey = platform.registry->OpenCurrentUserKey(kSettingsKeyPath); });

  AboutWindow about(state.Messages, win32.pump);
  AppRoot root(state, LoadPictureFile(win32.files), &about);
  // Thumbnails are decoded ahead on worker threads, each with COM for the picture codecs.
  root.Thumbnails.SetMaker(MakeThreadedThumbnailMaker(win32.files, ThumbnailWorkerCount(),
                                                      StartWorkerCom, EndWorkerCom));
  TMainForm& form = root.MainForm;
  TOptions& optionsForm = root.Options;
  win32.pump.filter = [&](MSG& message) { return FilterMessage(state, form, message); };
  const ShowInstanceHook showRequests(
      [&] { Dispatch(state, "AppMessage", [&] { form.AppMessage(ShowInstanceMessage); }); });

  MainWindow main(form, {.models = state,
                         .thumbnails = state.ImageList,
                         .messages = state.Messages,
                         .pump = win32.pump,
                         .text = win32.text,
                         .views = root.Views});
  const bool mainCreated =
      Dispatch(state, "TMainForm's creation", [&] { main.Create(application.Handle()); });
  check.Guard.reset();
  if (!mainCreated || !main.Handle()) return 1;  // no window: nothing could ever end the run

  std::unique_ptr<DialogWindow> options;
  SearchWindow search(state.Messages, win32.pump, root.Search);
  ProgressWindow progress(state.Messages);
  root.Cycle.SetProgressView(&progress);
  Dispatch(state, "TAbout's creation", [&] { about.Create(application.Handle()); });
  Dispatch(state, "TOptions' creation", [&] {
    options = CreateOptionsWindow(state.Messages, optionsForm, win32.pump, application.Handle());
  });
  // The window's creation loads the settings; without a window they load all the same.
  if (!options) Dispatch(state, "TOptions.FormCreate", [&] { optionsForm.FormCreate(); });
  Dispatch(state, "TSearch's creation", [&] { search.Create(application.Handle()); });
  Dispatch(state, "TProgress's creation", [&] { progress.Create(application.Handle()); });
  root.OptionsDialog.Bind(options.get());

  const AppIcons icons = LoadAppIcons(main.Dpi());
  main.SetIcons(icons.big.Get(), icons.small.Get());
  about.SetIcons(icons.big.Get(), icons.small.Get());
  if (options) options->SetIcons(icons.big.Get(), icons.small.Get());

  if (!StartsHidden(__argc, __argv))
    main.ShowMainWindow();
  else
    Dispatch(state, [&] { root.Scheduler.SignedIn(); });

  const int exitCode = win32.pump.Run();
  win32.pump.filter = nullptr;
  root.OptionsDialog.Bind(nullptr);
  root.Cycle.SetProgressView(nullptr);
  return exitCode;
}
