/*
 * Builds the main window and links it to TMainForm in both directions. OnCreate makes the controls
 * from one table, binds the lists to their models, lays everything out, starts the tray icon and
 * runs FormCreate last; OnDestroy takes the bindings apart in an order that leaves no pointer
 * dangling. HandleMessage receives the window's messages: clicks and timer ticks are looked up in
 * a second table and run a form handler, while drawing and list notifications go to helper
 * objects. The form answers through the view methods at the end, for timers, cursor, captions and
 * showing or hiding. Positions are written for 96 DPI and scaled when used.
 */
#include "app/main_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "app/app_icon.h"
#include "app/tray_window.h"
#include "base/scope_exit.h"
#include "listwindow/image_list_window.h"
#include "listwindow/preview_window.h"
#include "listwindow/thumbnail_frames.h"
#include "listwindow/wallpaper_list_window.h"
#include "platform/win32/win32_platform.h"
#include "ui/combo_binding.h"
#include "ui/command_button.h"
#include "ui/control_layout.h"
#include "ui/group_box.h"
#include "ui/scoped_gdi.h"
#include "ui/virtual_list.h"
#include "ui/window_classes.h"

namespace velmora {

namespace {

constexpr int kWidth = 635, kHeight = 419;  // the frame, at 96 DPI
// The smallest size the user can drag to, scaled in WM_GETMINMAXINFO. The height equals the
// starting height, so the window can at first be made 22 units narrower but no lower.
constexpr int kMinWidth = 613, kMinHeight = 419;
constexpr int kBorder = 3;
// The left column keeps this width at any window size; the wallpaper list gets the rest.
constexpr int kLeftColumn = 231, kSpacer = 7;
constexpr int kGroupSide = 2, kGroupTop = 14, kGroupBottom = 2;  // a group's content inset

// Indexed by MainTimer, in step with kTimerIntervals and the WM_TIMER rows of kFormHandlers. The
// ids must stay different from kListCaptionTimer, which shares the same window.
constexpr UINT_PTR kTimerIds[] = {1, 2, 3, 4};
// Posted to itself to show a caption that changed inside an update bracket of the list.
constexpr UINT kShowListCaption = WM_APP + 1;
// Inside a bracket the caption is painted at most this often (each paint costs a few ms, a scan
// adds an entry far faster); the timer shows the latest one when the interval has passed.
constexpr UINT_PTR kListCaptionTimer = 5;
// Milliseconds, compared with GetTickCount64 values.
constexpr ULONGLONG kListCaptionEveryMs = 50;
// Milliseconds, at the same index as kTimerIds: the timer with id 3 ticks every 10000 ms.
constexpr UINT kTimerIntervals[] = {100, 10, 10000, 1000};

// The regions of the layout that controls are placed in.
enum Area : int {
  // The values index Areas::area, and kAreaCount gives its size, so it has to stay last.
  kCollectionGroup,
  kAutoSearchList,
  kAutoSearchStrip,
  kPreviewGroup,
  kPreviewPanel,
  kVelmoraGroup,
  kWallpaperList,
  kButtonPanel,
  kImageInfo,
  kFileName,
  kAreaCount,
};

// The values index kFonts, so both must keep the same order.
enum Font : int { kMessageFont, kButtonFont, kInfoFont, kCaptionFont };

// Owner drawing brings each button's painting to OnDrawItem as WM_DRAWITEM. OnMouseOver also
// recognises a button by this style.
constexpr DWORD kButton = BS_OWNERDRAW | WS_TABSTOP;
// SS_NOPREFIX shows an ampersand in a file name as it is instead of underlining the next letter,
// and SS_PATHELLIPSIS shortens a path that is too long for the label.
constexpr DWORD kLabel = SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS;
// With LVS_OWNERDATA the control stores no entries of its own: it asks for their contents through
// notifications, which OnNotify passes to the bindings.
constexpr DWORD kList = LVS_OWNERDATA | LVS_SHOWSELALWAYS | WS_TABSTOP;

// Packs the glyph into the integer tag of a ControlSpec; OnDrawItem casts it back.
constexpr int Picture(ButtonGlyph glyph) { return static_cast<int>(glyph); }

// One row per control: class, id, text, style, position and size, then area, font, tag and
// extended style. The buttons of a row stand one unit apart: in the first group New covers 4 to
// 73, Rename starts at 74 and ends at 159, Delete starts at 160. Group boxes are not in this
// table; OnCreate makes them separately.
const ControlSpec kControls[] = {
    {WC_COMBOBOXA, kIdCombo, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 4, 14, 225, 21,
     kCollectionGroup, kMessageFont},
    {WC_BUTTONA, kIdLMDButton3, "New", kButton, 4, 36, 69, 16, kCollectionGroup, kButtonFont,
     Picture(ButtonGlyph::Plus)},
    {WC_BUTTONA, kIdLMDButton13, "Rename", kButton, 74, 36, 85, 16, kCollectionGroup, kButtonFont,
     Picture(ButtonGlyph::Pencil)},
    {WC_BUTTONA, kIdLMDButton4, "Delete", kButton, 160, 36, 69, 16, kCollectionGroup, kButtonFont,
     Picture(ButtonGlyph::Cross)},

    {WC_LISTVIEWA, kIdListView2, "", kList | LVS_REPORT, 0, 0, 0, 0, kAutoSearchList, kMessageFont,
     0, WS_EX_CLIENTEDGE},
    {WC_BUTTONA, kIdLMDButton7, "Add Directory...", kButton, 2, 3, 131, 16, kAutoSearchStrip,
     kButtonFont, Picture(ButtonGlyph::Folder)},
    {WC_BUTTONA, kIdLMDButton8, "Remove", kButton, 134, 3, 91, 16, kAutoSearchStrip, kButtonFont,
     Picture(ButtonGlyph::Minus)},
    {WC_BUTTONA, kIdLMDButton10, "Search Selected", kButton, 2, 19, 131, 16, kAutoSearchStrip,
     kButtonFont, Picture(ButtonGlyph::Magnifier)},
    {WC_BUTTONA, kIdLMDButton11, "Search All", kButton, 134, 19, 91, 16, kAutoSearchStrip,
     kButtonFont, Picture(ButtonGlyph::Magnifier)},

    {WC_STATICA, kIdImage, "", SS_OWNERDRAW | SS_NOTIFY, 2, 2, 219, 142, kPreviewPanel, -1},
    {WC_BUTTONA, kIdLMDButton1, "Apply Wallpaper", kButton, 2, 162, 129, 16, kPreviewGroup,
     kButtonFont, Picture(ButtonGlyph::Check)},
    {WC_BUTTONA, kIdLMDButton2, "Delete File", kButton, 132, 162, 96, 16, kPreviewGroup,
     kButtonFont, Picture(ButtonGlyph::Trash)},

    {WC_BUTTONA, kIdLMDButton5, "Options...", kButton, 2, 16, 95, 16, kVelmoraGroup, kButtonFont,
     Picture(ButtonGlyph::Gear)},
    {WC_BUTTONA, kIdLMDButton9, "About", kButton, 98, 16, 71, 16, kVelmoraGroup, kButtonFont,
     Picture(ButtonGlyph::Info)},
    {WC_BUTTONA, kIdLMDButton6, "Exit", kButton, 170, 16, 57, 16, kVelmoraGroup, kButtonFont,
     Picture(ButtonGlyph::Power)},

    {WC_LISTVIEWA, kIdListView1, "", kList | LVS_ICON | LVS_AUTOARRANGE, 0, 0, 0, 0, kWallpaperList,
     kMessageFont, 0, WS_EX_CLIENTEDGE},
    {WC_BUTTONA, kIdLMDButton19, "Add", kButton, 2, 3, 53, 16, kButtonPanel, kButtonFont,
     Picture(ButtonGlyph::Plus)},
    {WC_BUTTONA, kIdLMDButton12, "Insert", kButton, 56, 3, 49, 16, kButtonPanel, kButtonFont,
     Picture(ButtonGlyph::Insert)},
    {WC_BUTTONA, kIdLMDButton17, "Move Up", kButton, 106, 3, 95, 16, kButtonPanel, kButtonFont,
     Picture(ButtonGlyph::ArrowUp)},
    {WC_BUTTONA, kIdLMDButton14, "Previous", kButton, 202, 3, 87, 16, kButtonPanel, kButtonFont,
     Picture(ButtonGlyph::ArrowLeft)},
    {WC_BUTTONA, kIdLMDButton20, "Refresh", kButton, 290, 3, 83, 16, kButtonPanel, kButtonFont,
     Picture(ButtonGlyph::Refresh)},
    {WC_BUTTONA, kIdLMDButton18, "Remove", kButton, 2, 19, 103, 16, kButtonPanel, kButtonFont,
     Picture(ButtonGlyph::Minus)},
    {WC_BUTTONA, kIdLMDButton16, "Move Down", kButton, 106, 19, 95, 16, kButtonPanel, kButtonFont,
     Picture(ButtonGlyph::ArrowDown)},
    {WC_BUTTONA, kIdLMDButton15, "Next", kButton, 202, 19, 87, 16, kButtonPanel, kButtonFont,
     Picture(ButtonGlyph::ArrowRight)},

    {WC_STATICA, kIdImageInfo, "", kLabel, 0, 0, 0, 0, kImageInfo, kInfoFont},
    {WC_STATICA, kIdFileNameLabel, "", kLabel, 0, 0, 0, 0, kFileName, kInfoFont},
};
// Entry i belongs to Font value i: kInfoFont, which is 2, picks Verdana 12.
const FontSpec kFonts[] = {{}, {"Verdana", 11, true}, {"Verdana", 12, false}, {"Arial", 11, false}};

// The one table from a button's click (WM_COMMAND) or a timer's tick (WM_TIMER) to the TMainForm
// handler it runs. "Insert" shares the handler of "Add", which tells them apart by its sender.
struct FormHandler {
  // Part of the key, because control ids and timer ids are separate number ranges and the same
  // number may occur in both.
  UINT message;
  UINT_PTR id;
  // A plain function pointer: the lambdas below capture nothing, so they convert to it and the
  // table can be constexpr.
  void (*run)(TMainForm& form);
};
// A new button needs a row here as well as in kControls; without one its click finds no handler
// and does nothing.
constexpr FormHandler kFormHandlers[] = {
    {WM_COMMAND, kIdLMDButton5, [](TMainForm& form) { form.LMDButton5Click(); }},
    {WM_COMMAND, kIdLMDButton9, [](TMainForm& form) { form.LMDButton9Click(); }},
    {WM_COMMAND, kIdLMDButton6, [](TMainForm& form) { form.LMDButton6Click(); }},
    {WM_COMMAND, kIdLMDButton19, [](TMainForm& form) { form.LMDButton19Click(ListSender::Add); }},
    {WM_COMMAND, kIdLMDButton12,
     [](TMainForm& form) { form.LMDButton19Click(ListSender::Insert); }},
    {WM_COMMAND, kIdLMDButton18, [](TMainForm& form) { form.LMDButton18Click(); }},
    {WM_COMMAND, kIdLMDButton15, [](TMainForm& form) { form.LMDButton15Click(); }},
    {WM_COMMAND, kIdLMDButton14, [](TMainForm& form) { form.LMDButton14Click(); }},
    {WM_COMMAND, kIdLMDButton17, [](TMainForm& form) { form.LMDButton17Click(); }},
    {WM_COMMAND, kIdLMDButton16, [](TMainForm& form) { form.LMDButton16Click(); }},
    {WM_COMMAND, kIdLMDButton2, [](TMainForm& form) { form.LMDButton2Click(); }},
    {WM_COMMAND, kIdLMDButton20, [](TMainForm& form) { form.LMDButton20Click(); }},
    {WM_COMMAND, kIdLMDButton3, [](TMainForm& form) { form.LMDButton3Click(); }},
    {WM_COMMAND, kIdLMDButton13, [](TMainForm& form) { form.LMDButton13Click(); }},
    {WM_COMMAND, kIdLMDButton4, [](TMainForm& form) { form.LMDButton4Click(); }},
    {WM_COMMAND, kIdLMDButton7, [](TMainForm& form) { form.LMDButton7Click(); }},
    {WM_COMMAND, kIdLMDButton8, [](TMainForm& form) { form.LMDButton8Click(); }},
    {WM_COMMAND, kIdLMDButton10, [](TMainForm& form) { form.LMDButton10Click(); }},
    {WM_COMMAND, kIdLMDButton11, [](TMainForm& form) { form.LMDButton11Click(); }},
    {WM_COMMAND, kIdLMDButton1, [](TMainForm& form) { form.LMDButton1Click(); }},
    {WM_TIMER, kTimerIds[0], [](TMainForm& form) { form.Timer1Timer(); }},
    {WM_TIMER, kTimerIds[1], [](TMainForm& form) { form.Timer2Timer(); }},
    {WM_TIMER, kTimerIds[2], [](TMainForm& form) { form.Timer3Timer(); }},
    {WM_TIMER, kTimerIds[3], [](TMainForm& form) { form.DisplayChangeTimer(); }},
};

// An id without a row is ignored. The loop does not stop at a match, so two rows with the same
// message and id would both run, in table order.
void RunFormHandler(TMainForm& form, UINT message, UINT_PTR id) {
  for (const FormHandler& handler : kFormHandlers)
    if (handler.message == message && handler.id == id) handler.run(form);
}

// Entry i becomes the box with id kIdGroupBoxes + i, and Layout puts it at Areas::group[i]. The
// order therefore has to agree with MainGroup.
const char* const kGroupCaptions[] = {
    "Wallpaper Collection", "Auto Search Directories", "Preview", "Velmora",
    "Wallpaper List",       "Image Information"};

// Never returns an inverted rectangle: with left 40 and right 10 the result has right 40, an empty
// width at the same left edge. Regions thus shrink to nothing when the window gets too small for
// them.
RECT MakeRect(int left, int top, int right, int bottom) {
  return {left, top, std::max(left, right), std::max(top, bottom)};
}

// The width is in device pixels, so callers scale it first. The cast is needed because LVCOLUMNA
// has a non-const text pointer, although inserting a column only reads the text.
void AddColumn(HWND list, int index, const char* title, int width) {
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  column.pszText = const_cast<char*>(title);
  column.cx = width;
  column.iSubItem = index;
  ::SendMessageA(list, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column));
}

// The entries' spacing grows with the DPI as their frames and captions do (at 96 DPI the list's
// usual 115 by 97); the thumbnails keep their size.
void SetIconSpacing(HWND list, UINT dpi) {
  // Only the margin of 43 is scaled: at 192 DPI it becomes 86, so each entry takes 43 pixels more
  // than at 96 DPI in both directions. The arrange message afterwards moves entries that are
  // already placed onto the new grid.
  const int width = kThumbnailWidth + ScaleForDpi(43, dpi);
  const int height = kThumbnailHeight + ScaleForDpi(43, dpi);
  ::SendMessageA(list, LVM_SETICONSPACING, 0, MAKELPARAM(width, height));
  ::SendMessageA(list, LVM_ARRANGE, LVA_DEFAULT, 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

struct MainWindow::Areas {
  // Client coordinates in device pixels, indexed by Area.
  std::array<RECT, kAreaCount> area{};
  std::array<RECT, 6> group{};
  // The frame that Paint draws around the preview picture; the same rectangle is stored as
  // area[kPreviewPanel].
  RECT previewPanel{};
};

// ---------------------------------------------------------------------------------------------

MainWindow::MainWindow(TMainForm& form, const Parts& parts)
    : BaseWindow(parts.messages),
      form_(form),
      models_(parts.models),
      thumbnails_(parts.thumbnails),
      messages_(parts.messages),
      pump_(parts.pump),
      text_(parts.text),
      views_(parts.views) {}

// Destroys the window while this object is still whole. In the base class destructor the members
// would already be gone and WM_DESTROY could no longer reach OnDestroy.
MainWindow::~MainWindow() { Destroy(); }

void MainWindow::Create(HWND owner) {
  RegisterClassOnce(kMainClass, ::GetSysColorBrush(COLOR_BTNFACE));
  // The window's own DPI is not known before it exists, so the system's serves as a first
  // estimate; OnCreate sets the size again with the real one.
  const UINT dpi = ::GetDpiForSystem();
  // WS_EX_APPWINDOW gives the window a taskbar button although it has an owner. That owner is the
  // application window, which later code finds again through GW_OWNER.
  BaseWindow::Create(kMainClass, WS_EX_APPWINDOW | WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES,
                     WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, "Velmora",
                     {0, 0, ScaleForDpi(kWidth, dpi), ScaleForDpi(kHeight, dpi)}, owner);
}

// Computed from the present client area, so the result is valid only until the next resize or DPI
// change.
RECT MainWindow::GroupRect(MainGroup group) const {
  return ComputeAreas().group[static_cast<std::size_t>(group)];
}

// Does nothing while the group box does not exist.
void MainWindow::SetGroupCaption(MainGroup group, const std::string& caption) {
  if (HWND box = Control(kIdGroupBoxes + static_cast<int>(group)))
    ::SetWindowTextA(box, caption.c_str());
}

// Inside an update bracket (Remove, Move, a folder scan) the caption changes with every entry;
// the control shows the latest one when the messages next run, at most every 50 ms.
void MainWindow::SetWallpaperListCaption(const std::string& caption) {
  if (!models_.ListView1.Updating()) {
    // Drops an older waiting caption, which would otherwise replace this one later. A
    // kShowListCaption message already in the queue cannot be recalled, but it will find the
    // string empty and change nothing.
    pendingListCaption_.clear();
    if (listCaptionPosted_ && Handle()) ::KillTimer(Handle(), kListCaptionTimer);
    listCaptionPosted_ = false;
    SetGroupCaption(MainGroup::WallpaperList, caption);
    listCaptionShownAt_ = ::GetTickCount64();
    return;
  }
  // Only the newest text is kept. If a message or timer is already on its way, it will pick up
  // this text and nothing more has to be scheduled.
  pendingListCaption_ = caption;
  if (listCaptionPosted_ || !Handle()) return;
  // With the last paint 70 ms ago the caption is posted at once; with it 20 ms ago the timer is
  // set for the remaining 30 ms. The flag takes the result of the call, so if posting or SetTimer
  // fails, the next caption tries again.
  const ULONGLONG since = ::GetTickCount64() - listCaptionShownAt_;
  if (since >= kListCaptionEveryMs)
    listCaptionPosted_ = ::PostMessageA(Handle(), kShowListCaption, 0, 0) != 0;
  else
    listCaptionPosted_ = ::SetTimer(Handle(), kListCaptionTimer,
                                    static_cast<UINT>(kListCaptionEveryMs - since), nullptr) != 0;
}

// Reached from both the posted message and the timer. The timer is stopped first because a window
// timer repeats until it is killed.
void MainWindow::ShowPendingListCaption() {
  ::KillTimer(Handle(), kListCaptionTimer);
  // Cleared even when there is nothing to show, or later captions inside a bracket would never be
  // scheduled again.
  listCaptionPosted_ = false;
  if (!pendingListCaption_.empty()) {
    SetGroupCaption(MainGroup::WallpaperList, pendingListCaption_);
    listCaptionShownAt_ = ::GetTickCount64();
  }
  pendingListCaption_.clear();
}

// Derives every rectangle from the client size and DPI and changes no state, so Layout, Paint and
// GroupRect agree. For a 600 by 400 client at 96 DPI the left column runs from 3 to 234, with
// Collection at 3 to 58, AutoSearch at 58 to 181, Preview at 181 to 362 and Velmora at 362 to 397
// from top to bottom.
MainWindow::Areas MainWindow::ComputeAreas() const {
  RECT client{};
  ::GetClientRect(Handle(), &client);
  const auto s = [this](int v) { return Scale(v); };
  // The inside of a group box: its rectangle less the frame and the caption line.
  const auto content = [&](const RECT& g) {
    return MakeRect(g.left + s(kGroupSide), g.top + s(kGroupTop), g.right - s(kGroupSide),
                    g.bottom - s(kGroupBottom));
  };
  Areas a;
  auto& group = a.group;
  auto& area = a.area;
  const auto at = [&](MainGroup g) -> RECT& { return group[static_cast<std::size_t>(g)]; };

  const RECT inner = MakeRect(client.left + s(kBorder), client.top + s(kBorder),
                              client.right - s(kBorder), client.bottom - s(kBorder));
  const RECT left = MakeRect(inner.left, inner.top, inner.left + s(kLeftColumn), inner.bottom);
  at(MainGroup::Collection) = MakeRect(left.left, left.top, left.right, left.top + s(55));
  at(MainGroup::Velmora) = MakeRect(left.left, left.bottom - s(35), left.right, left.bottom);
  // Stacked upwards from the Velmora group, which must be set before this line; both keep their
  // height at the bottom of the column.
  at(MainGroup::Preview) = MakeRect(left.left, at(MainGroup::Velmora).top - s(181), left.right,
                                    at(MainGroup::Velmora).top);
  const LONG collectionBottom = at(MainGroup::Collection).bottom;
  // Takes the height left between the fixed groups, so it is the one part of the left column that
  // grows with the window. In a very low window it becomes empty instead of inverted.
  at(MainGroup::AutoSearch) = MakeRect(left.left, collectionBottom, left.right,
                                       std::max(collectionBottom, at(MainGroup::Preview).top));

  const RECT autoContent = content(at(MainGroup::AutoSearch));
  area[kAutoSearchStrip] =
      MakeRect(autoContent.left, autoContent.bottom - s(36), autoContent.right, autoContent.bottom);
  area[kAutoSearchList] =
      MakeRect(autoContent.left, autoContent.top, autoContent.right, area[kAutoSearchStrip].top);
  area[kCollectionGroup] = at(MainGroup::Collection);
  area[kPreviewGroup] = at(MainGroup::Preview);
  area[kVelmoraGroup] = at(MainGroup::Velmora);
  const RECT& preview = at(MainGroup::Preview);
  // The panel is 223 by 147 and the picture in it 219 by 142 at offset 2, 2, which leaves room for
  // the sunken frame. Each sum is scaled as a whole, so it is rounded once.
  a.previewPanel = MakeRect(preview.left + s(4), preview.top + s(12), preview.left + s(4 + 223),
                            preview.top + s(12 + 147));
  area[kPreviewPanel] = a.previewPanel;

  // Gets all the width the left column and the spacer leave.
  at(MainGroup::WallpaperList) =
      MakeRect(left.right + s(kSpacer), inner.top, inner.right, inner.bottom);
  const RECT listContent = content(at(MainGroup::WallpaperList));
  // The 84 units are 36 for two rows of buttons and 48 for the Image Information group below them;
  // the list takes everything above.
  const RECT strip =
      MakeRect(listContent.left, listContent.bottom - s(84), listContent.right, listContent.bottom);
  area[kWallpaperList] = MakeRect(listContent.left, listContent.top, listContent.right, strip.top);
  area[kButtonPanel] = MakeRect(strip.left, strip.top, strip.left + s(399), strip.top + s(36));
  at(MainGroup::ImageInformation) =
      MakeRect(strip.left, strip.bottom - s(48), strip.right, strip.bottom);
  const RECT infoContent = content(at(MainGroup::ImageInformation));
  // One line of 15 units at the bottom for the file name; the image details fill the space above
  // it.
  area[kFileName] =
      MakeRect(infoContent.left, infoContent.bottom - s(15), infoContent.right, infoContent.bottom);
  area[kImageInfo] =
      MakeRect(infoContent.left, infoContent.top, infoContent.right, area[kFileName].top);
  return a;
}

void MainWindow::Layout() {
  // Nothing can be placed until OnCreate has made the controls.
  if (!Control(kIdListView1)) return;
  const Areas a = ComputeAreas();
  layout_.Place([&](int area) { return a.area[area]; });
  // The group boxes are not in the control table, so layout_.Place does not move them.
  for (std::size_t i = 0; i < a.group.size(); ++i)
    PlaceGroupBox(Control(kIdGroupBoxes + static_cast<int>(i)), a.group[i]);
  // The frames and the docked controls all move: redraw the controls with the window.
  ::RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void MainWindow::MakeFonts() {
  // Has to come before the Font call below, so that the caption font is fetched for the current
  // DPI. The group boxes lie outside the control table and get their font by message.
  layout_.SetDpi(Dpi());
  for (std::size_t i = 0; i < std::size(kGroupCaptions); ++i)
    if (HWND box = Control(kIdGroupBoxes + static_cast<int>(i)))
      ::SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(layout_.Font(kCaptionFont)), TRUE);
}

// Sets up both list views and creates the objects that connect the controls to the models. It
// needs the controls to exist already, and its objects are released or detached in OnDestroy.
void MainWindow::ConfigureLists() {
  HWND wallpapers = Control(kIdListView1);
  HWND folders = Control(kIdListView2);
  const DWORD extended = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER;
  ::SendMessageA(wallpapers, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
  ::SendMessageA(folders, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
  ::SendMessageA(wallpapers, LVM_SETBKCOLOR, 0, ::GetSysColor(COLOR_BTNFACE));
  ::SendMessageA(wallpapers, LVM_SETTEXTBKCOLOR, 0, CLR_NONE);
  AddColumn(wallpapers, 0, "Filename", Scale(100));
  AddColumn(wallpapers, 1, "Path", Scale(1000));
  AddColumn(folders, 0, "Folder Name", Scale(100));
  AddColumn(folders, 1, "Full Path", Scale(1000));
  // Remembers the DPI the column widths were made for; DpiChanged scales from it.
  columnsDpi_ = Dpi();

  // The thumbnail queue learns from the list's image requests which entries are on screen.
  wallpapers_ = std::make_unique<WallpaperListWindow>(
      wallpapers, models_.ListView1, text_,
      [this](int index) { return form_.ListView1GetImageIndex(index); });
  preview_ = std::make_unique<PreviewWindow>(Control(kIdImage), Control(kIdImageInfo),
                                             Control(kIdFileNameLabel), form_.Links().Preview);
  hover_ = std::make_unique<HoverWindow>(Handle(), form_.Links().Hover);
  FolderList& folderList = models_.ListView2;
  // The callbacks hold a reference to the folder model, so that model has to outlive folders_.
  VirtualListBinding::Model model;
  model.count = [&folderList] { return folderList.Count(); };
  model.selected = [&folderList](int i) { return folderList.Item(i).selected; };
  model.setSelected = [&folderList](int i, bool on) { folderList.SetSelected(i, on); };
  model.text = [&folderList](int i, int column) -> const std::string* {
    // An index outside the list yields null instead of reaching Item.
    if (i < 0 || i >= folderList.Count()) return nullptr;
    const FolderEntry& entry = folderList.Item(i);
    return column == 0 ? &entry.caption : &entry.path;
  };
  folders_ = std::make_unique<VirtualListBinding>(folders, std::move(model), text_);
  // From here the model reports its changes to the binding. The reset that follows brings the
  // control in line with folders the model may already hold.
  folderList.SetObserver(folders_.get());
  folders_->ItemsReset();
  images_ = std::make_unique<ImageListWindow>(wallpapers, thumbnails_);
  // A plain pointer to an object that images_ owns, which is why OnDestroy releases wallpapers_
  // before images_.
  wallpapers_->SetImages(images_.get());
  wallpapers_->SetDpi(Dpi());
  SetIconSpacing(wallpapers, Dpi());
  views_.thumbnails.Bind(images_.get());

  combo_ = std::make_unique<ComboBoxBinding>(Control(kIdCombo), models_.Combo,
                                             [this](int index) { form_.ComboSelect(index); });
}

// Handles WM_CREATE. Each step relies on earlier ones: the fonts and lists need the controls, the
// layout needs the lists, and FormCreate runs when all of them and the view binding are in place.
void MainWindow::OnCreate() {
  layout_.Create(Handle(), kControls, kFonts);
  for (std::size_t i = 0; i < std::size(kGroupCaptions); ++i)
    CreateGroupBox(Handle(), kIdGroupBoxes + static_cast<int>(i), kGroupCaptions[i], nullptr);
  MakeFonts();
  ConfigureLists();
  ::SetWindowPos(Handle(), nullptr, 0, 0, Scale(kWidth), Scale(kHeight),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Called explicitly because SetWindowPos sends no WM_SIZE when the size stays the same.
  Layout();
  views_.main.Bind(this);  // Timer1 runs while a button is lit

  HWND application = ::GetWindow(Handle(), GW_OWNER);
  messages_.Run("the tray icon's activation", [&] {
    // Loaded at the small icon size for this window's DPI and kept in a member, since the tray
    // window is given just the handle.
    trayIcon_.Reset(LoadAppIcon(::GetSystemMetricsForDpi(SM_CXSMICON, Dpi())));
    tray_ = std::make_unique<TrayWindow>(form_, messages_, pump_);
    tray_->Create(application);
    tray_->Activate(trayIcon_.Get(), application);
  });
  messages_.Run("TMainForm.FormCreate", [this] { form_.FormCreate(); });
}

// Handles WM_DESTROY, while the window handle is still valid for KillTimer.
void MainWindow::OnDestroy() {
  for (UINT_PTR id : kTimerIds) ::KillTimer(Handle(), id);
  ::KillTimer(Handle(), kListCaptionTimer);
  // Keeps TimerEnabled in line with the timers just killed.
  timers_ = {};
  wallpapers_.reset();
  preview_.reset();
  hover_.reset();
  // The folder model belongs to the caller and may live on, so it must stop calling the binding.
  models_.ListView2.SetObserver(nullptr);
  combo_.reset();
  // Unbinds only if the view still points here, so a binding made to another object in the
  // meantime stays.
  if (views_.main.BoundTo(this)) views_.main.Bind(nullptr);
  // Must precede images_.reset(), as the comparison needs the pointer that images_ still holds.
  if (views_.thumbnails.BoundTo(images_.get())) views_.thumbnails.Bind(nullptr);
  images_.reset();
  tray_.reset();  // the icon leaves the notification area with the main window
}

// Fonts come first and Layout last, when all sizes that depend on the DPI have been renewed.
void MainWindow::DpiChanged() {
  MakeFonts();
  for (int id : {kIdListView1, kIdListView2})
    for (int column = 0; column < 2; ++column) {
      // Scales the present width, not the original one, so columns the user has dragged keep their
      // proportion: 150 pixels at 96 DPI become 225 at 144.
      const int width =
          static_cast<int>(::SendMessageA(Control(id), LVM_GETCOLUMNWIDTH, column, 0));
      ::SendMessageA(Control(id), LVM_SETCOLUMNWIDTH, column,
                     ::MulDiv(width, static_cast<int>(Dpi()), static_cast<int>(columnsDpi_)));
    }
  // Updated after both lists are done, since the loop divides by the old value.
  columnsDpi_ = Dpi();
  SetIconSpacing(Control(kIdListView1), Dpi());
  if (wallpapers_) wallpapers_->SetDpi(Dpi());
  Layout();
}

void MainWindow::Paint() {
  const ScopedPaint paint(Handle());
  const HDC dc = paint.Dc();
  const Areas a = ComputeAreas();
  // A copy, because DrawEdge takes a non-const rectangle.
  RECT panel = a.previewPanel;
  ::DrawEdge(dc, &panel, BDR_SUNKENOUTER, BF_RECT);
}

void MainWindow::OnDrawItem(const DRAWITEMSTRUCT& item) {
  if (item.CtlType == ODT_BUTTON) {
    const ControlSpec* spec = layout_.Find(static_cast<int>(item.CtlID));
    ButtonLook look;
    look.font = layout_.Font(kButtonFont);
    // The tag of a button's row holds its glyph; a button without a row is drawn with none.
    look.glyph = spec ? static_cast<ButtonGlyph>(spec->tag) : ButtonGlyph::None;
    if (form_.Links().Hover.Lit(static_cast<int>(item.CtlID))) look.face = kHoverFace;
    DrawCommandButton(item, look, Dpi());
  } else if (item.CtlID == kIdImage) {
    // There is no preview object before ConfigureLists or after OnDestroy; the area is then filled
    // with the window colour.
    if (preview_)
      preview_->Draw(item);
    else
      ::FillRect(item.hDC, &item.rcItem, ::GetSysColorBrush(COLOR_BTNFACE));
  }
}

// The combo box sends several notification codes, so its binding gets them all. From other
// controls just a click counts.
void MainWindow::OnCommand(int id, int code) {
  if (id == kIdCombo) {
    if (combo_) combo_->OnCommand(code);
    return;
  }
  if (code == BN_CLICKED) RunFormHandler(form_, WM_COMMAND, static_cast<UINT_PTR>(id));
}

LRESULT MainWindow::OnNotify(NMHDR& header) {
  // A double-click on a picture runs the same handler as Apply Wallpaper.
  if (header.idFrom == kIdListView1 && header.code == NM_DBLCLK) {
    form_.LMDButton1Click();
    return 0;
  }
  if (header.idFrom == kIdListView1 && header.code == LVN_KEYDOWN) {
    // Ctrl+A selects every picture; Delete takes the selected ones off the list, as Remove does.
    const WORD key = reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey;
    // A negative value means the key is down. Requiring the other modifiers to be up keeps
    // combinations such as Shift+Delete from removing entries.
    const bool ctrl = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0,
               alt = ::GetKeyState(VK_MENU) < 0;
    if (key == 'A' && ctrl && !shift && !alt) form_.ListView1SelectAll();
    if (key == VK_DELETE && !ctrl && !shift && !alt) form_.LMDButton18Click();
    return 0;
  }
  // The bindings answer the remaining notifications, among them the owner-data lists' requests for
  // contents. They are null-checked because a control can send notifications before its binding
  // exists.
  if (header.idFrom == kIdListView1 && wallpapers_) return wallpapers_->OnNotify(header);
  if (header.idFrom == kIdListView2 && folders_) return folders_->OnNotify(header);
  return 0;
}

// Every control of the window but the preview picture takes part in the hover; labels and group
// boxes let the mouse through to the window, which counts as a control that is no button.
void MainWindow::OnMouseOver(HWND control) {
  // The window itself is reported as id 0.
  const int id = control == Handle() ? 0 : ::GetDlgCtrlID(control);
  // The root check leaves out controls that sit in another top-level window.
  if (id == kIdImage || ::GetAncestor(control, GA_ROOT) != Handle()) return;
  const ControlSpec* spec = layout_.Find(id);
  // The mask isolates the button type, as the style also carries bits such as WS_TABSTOP.
  const bool isButton = spec && std::strcmp(spec->className, WC_BUTTONA) == 0 &&
                        (spec->style & BS_TYPEMASK) == BS_OWNERDRAW;
  form_.LMDButton4MouseMove(id, isButton);
}

bool MainWindow::TrayActive() const { return tray_ && tray_->Active(); }

// While the tray icon is active, close and minimize leave the program running in the tray.
bool MainWindow::OnSysCommand(WPARAM command, LPARAM lParam) {
  // Returning false leaves the command to the default handling, so without a tray icon close and
  // minimize behave as usual.
  if (!TrayActive()) return false;
  HWND application = ::GetWindow(Handle(), GW_OWNER);
  // Windows uses the low four bits of the command internally, so they are masked off before
  // comparing.
  switch (command & 0xFFF0) {
    case SC_MINIMIZE:
      // Minimizes in the normal way first, then hides. The window is then still iconic when it is
      // shown again, and ShowMainWindow restores it.
      BaseWindow::HandleMessage(WM_SYSCOMMAND, command, lParam);
      [[fallthrough]];
    case SC_CLOSE:
      // No WM_CLOSE follows from here, so the form is not asked to close.
      HideMainWindow();
      if (application) ::ShowWindow(application, SW_HIDE);
      return true;
    default:
      return false;
  }
}

// Cases that return have dealt with the message completely; those that break also get the base
// class handling at the end.
LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate();
      return 0;
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_SIZE:
      // A minimized window has no useful client area to lay out.
      if (wParam != SIZE_MINIMIZED) Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      auto& info = *reinterpret_cast<MINMAXINFO*>(lParam);
      info.ptMinTrackSize = {Scale(kMinWidth), Scale(kMinHeight)};
      return 0;
    }
    case WM_PAINT:
      Paint();
      return 0;
    case WM_DRAWITEM:
      OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      return TRUE;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<NMHDR*>(lParam));
    case WM_TIMER:
      if (wParam == kListCaptionTimer)
        ShowPendingListCaption();
      else
        RunFormHandler(form_, WM_TIMER, wParam);
      return 0;
    case WM_DISPLAYCHANGE:
      // Sent to every top-level window, hidden ones included.
      form_.WMDisplayChange();
      break;
    case WM_SETCURSOR:
      // Mouse moves over a child go to that child, but WM_SETCURSOR is passed up to its parent, so
      // this one place sees the mouse over all the controls.
      if (HIWORD(lParam) == WM_MOUSEMOVE) OnMouseOver(reinterpret_cast<HWND>(wParam));
      if (busy_) {
        ::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
        // TRUE ends the processing, so the control under the mouse cannot put its own cursor over
        // the wait cursor.
        return TRUE;
      }
      break;
    case WM_SYSCOMMAND:
      if (OnSysCommand(wParam, lParam)) return 0;
      break;
    case WM_CLOSE:
      // Also when another program sends it while one of ours waits inside a system call.
      form_.CloseRequested();
      return 0;
    case WM_QUERYENDSESSION:
      // Only agrees to the end of the session. Another program may still refuse it, in which case
      // WM_ENDSESSION arrives with a zero wParam and nothing is saved.
      return TRUE;
    case WM_ENDSESSION:
      // The session ends after this returns: save now.
      if (wParam) form_.EndSession();
      return 0;
    case WM_DROPFILES: {
      const std::vector<std::string> names =
          WallpaperListWindow::ReadDrop(reinterpret_cast<HDROP>(wParam));
      // The list view catches up once, after the last name.
      const ScopedListHold hold(wallpapers_->Binding());
      form_.WMDropFiles(names);
      return 0;
    }
    case kShowListCaption:
      ShowPendingListCaption();
      return 0;
  }
  return BaseWindow::HandleMessage(message, wParam, lParam);
}

// ---------------------------------------------------------------------------------------------
// MainFormView

void MainWindow::SetBusyCursor(bool busy) {
  // The flag takes effect at the next WM_SETCURSOR, which needs a mouse movement. The cursor is
  // therefore also set right away if the pointer is over this window.
  busy_ = busy;
  POINT p{};
  ::GetCursorPos(&p);
  HWND under = ::WindowFromPoint(p);
  if (under && ::GetAncestor(under, GA_ROOT) == Handle())
    ::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(busy ? IDC_WAIT : IDC_ARROW)));
}

void MainWindow::RepaintWallpaperListNow() {
  // Paints the invalid part at once instead of waiting for WM_PAINT from the queue; if nothing is
  // invalid, nothing happens.
  if (HWND list = Control(kIdListView1)) ::UpdateWindow(list);
}

void MainWindow::SetWallpaperListBrushSolid(bool solid) {
  // Avoids setting the same background again. ConfigureLists gives the list the solid colour at
  // the start.
  if (solid == listBrushSolid_) return;
  listBrushSolid_ = solid;
  if (HWND list = Control(kIdListView1))
    ::SendMessageA(list, LVM_SETBKCOLOR, 0, solid ? ::GetSysColor(COLOR_BTNFACE) : CLR_NONE);
}

// Enabling a timer that already runs restarts its interval. Without a window the call is ignored
// and the recorded state stays as it was.
void MainWindow::SetTimerEnabled(MainTimer timer, bool enabled) {
  const auto index = static_cast<std::size_t>(timer);
  if (!Handle()) return;
  if (enabled)
    ::SetTimer(Handle(), kTimerIds[index], kTimerIntervals[index], nullptr);
  else
    ::KillTimer(Handle(), kTimerIds[index]);
  timers_[index] = enabled;
}

bool MainWindow::TimerEnabled(MainTimer timer) const {
  return timers_[static_cast<std::size_t>(timer)];
}

namespace {

// The enabled, shown window that a modal loop runs over `owner`, or `owner` when none is found.
// The program's own dialogs belong to the application window, `dialogOwner`.
HWND ModalPopupOf(HWND owner, HWND dialogOwner) {
  // GetLastActivePopup returns the owner itself when it has no popup. Dialogs owned by the
  // application window are not popups of the main window, so the search below looks for those.
  HWND popup = ::GetLastActivePopup(owner);
  if (popup && popup != owner && ::IsWindowEnabled(popup)) return popup;
  // Carries the input and the result through the single LPARAM of the enumeration callback.
  struct Search {
    HWND owner, dialogOwner;
    HWND found = nullptr;
  } search{owner, dialogOwner};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND candidate, LPARAM context) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(context);
        // A null dialogOwner must not be compared: every window without an owner would match it.
        HWND candidateOwner = ::GetWindow(candidate, GW_OWNER);
        if ((candidateOwner != s.owner && (!s.dialogOwner || candidateOwner != s.dialogOwner)) ||
            !::IsWindowVisible(candidate) || !::IsWindowEnabled(candidate))
          return TRUE;
        s.found = candidate;
        // FALSE stops the enumeration at the first match.
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found ? search.found : owner;
}

}  // namespace

void MainWindow::ShowMainWindow() {
  HWND window = Handle();
  if (!window) return;
  if (!shownOnce_) {
    // Centred on the first showing only, so later ones keep the place the user chose.
    shownOnce_ = true;
    CenterOnDesktop();
  }
  ::ShowWindow(window, ::IsIconic(window) ? SW_RESTORE : SW_SHOW);
  if (!::IsWindowEnabled(window)) {
    // A modal dialog is open over it: that dialog is what the user gets back.
    ::SetForegroundWindow(ModalPopupOf(window, ::GetWindow(window, GW_OWNER)));
    return;
  }
  ::SetForegroundWindow(window);
  // Focus that is already on a control of this window stays there; otherwise the first control
  // gets it.
  HWND focus = ::GetFocus();
  if (!focus || (focus != window && !::IsChild(window, focus))) FocusFirstControl();
}

void MainWindow::HideMainWindow() {
  if (Handle()) ::ShowWindow(Handle(), SW_HIDE);
}

void MainWindow::CloseMainWindow() {
  // The hiding runs when the scope ends, after FormClose, and also if FormClose leaves by an
  // exception.
  const ScopeExit hide([this] { HideMainWindow(); });
  form_.FormClose();
}

void MainWindow::RegisterDropTarget() {
  if (Handle()) ::DragAcceptFiles(Handle(), TRUE);
}

void MainWindow::ReleaseMouseCapture() { ::ReleaseCapture(); }

// Ends the message loop once it reaches WM_QUIT; messages already posted are handled before that.
void MainWindow::PostQuit() { ::PostQuitMessage(0); }

}  // namespace velmora
