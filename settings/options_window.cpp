#include "settings/options_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "settings/color_text.h"
#include "ui/control_layout.h"
#include "ui/group_box.h"
#include "ui/scoped_gdi.h"
#include "ui/window_classes.h"

namespace velmora {

namespace {

constexpr int kClientWidth = 506;
constexpr int kDividerX = 336, kDividerTop = 8;
// "Multiple Monitors" under "Wallpaper Position" once that has its five items (88 + 5 x 19 + 19
// high), 15 below as "Wallpaper Position" sits under "Auto Wallpaper Selection"; its items take
// two lines each.
constexpr int kRadio5Top = 88 + 5 * 19 + 19 + 15, kRadio5ItemHeight = 28;
constexpr int kRadio5Bottom = kRadio5Top + 14 + 3 * kRadio5ItemHeight + 5;
// The dialog and its divider end below the lowest group, "Multiple Monitors".
constexpr int kClientHeight = kRadio5Bottom + 7, kDividerBottom = kRadio5Bottom;
constexpr int kSpinButtonWidth = 16;
constexpr int kPageStep = 10;

enum Font : int { kNormalFont, kBoldFont };
// The sides of the divider; a caption that does not fit grows within its side.
enum Side : int { kLeftColumn, kRightColumn };

constexpr DWORD kRadio = BS_AUTORADIOBUTTON | BS_NOTIFY;
constexpr DWORD kFirstRadio = kRadio | WS_GROUP;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP;
constexpr DWORD kSpinEdit = ES_NUMBER | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP;
constexpr DWORD kSpinButtons = UDS_ARROWKEYS | UDS_NOTHOUSANDS;
constexpr DWORD kWord = SS_OWNERDRAW | SS_NOTIFY | WS_GROUP;

struct Group {
  int firstId;
  RECT box;  // at 96 DPI
};
// The radio groups' frames, in the order of their models in Groups().
constexpr Group kGroups[] = {
    {kIdRadio1, {8, 8, 8 + 149, 8 + 81}},
    {kIdRadio2, {170, 8, 170 + 151, 8 + 65}},
    {kIdRadio3, {8, 102, 8 + 149, 102 + 81}},
    {kIdRadio4, {170, 88, 170 + 151, 88 + 114}},
    {kIdRadio5, {170, kRadio5Top, 170 + 151, kRadio5Bottom}},
};

// The items of a radio group share its height below the caption evenly; the layout is made for a
// caption font 13 pixels high at 96 DPI. Radio3's buttons are the circles alone: its spin edits
// sit between them and their words.
const ControlSpec kControls[] = {
    {WC_BUTTONA, kIdRadio1 + 0, "Time periods", kFirstRadio, 16, 22, 139, 21},
    {WC_BUTTONA, kIdRadio1 + 1, "Windows start", kRadio, 16, 43, 139, 21},
    {WC_BUTTONA, kIdRadio1 + 2, "Manual only", kRadio, 16, 64, 139, 21},
    {WC_BUTTONA, kIdRadio3 + 0, "", kFirstRadio, 16, 116, 16, 21},
    {WC_BUTTONA, kIdRadio3 + 1, "", kRadio, 16, 137, 16, 21},
    {WC_BUTTONA, kIdRadio3 + 2, "", kRadio, 16, 158, 16, 21},
    {WC_EDITA, kIdSpin1, "", kSpinEdit, 32, 118, 43 - kSpinButtonWidth, 19, 0, 0, 0,
     WS_EX_CLIENTEDGE},
    {UPDOWN_CLASSA, kIdSpin1Buttons, "", kSpinButtons, 75 - kSpinButtonWidth, 118, kSpinButtonWidth,
     19},
    {WC_EDITA, kIdSpin2, "", kSpinEdit, 32, 138, 43 - kSpinButtonWidth, 19, 0, 0, 0,
     WS_EX_CLIENTEDGE},
    {UPDOWN_CLASSA, kIdSpin2Buttons, "", kSpinButtons, 75 - kSpinButtonWidth, 138, kSpinButtonWidth,
     19},
    {WC_EDITA, kIdSpin3, "", kSpinEdit, 32, 158, 43 - kSpinButtonWidth, 19, 0, 0, 0,
     WS_EX_CLIENTEDGE},
    {UPDOWN_CLASSA, kIdSpin3Buttons, "", kSpinButtons, 75 - kSpinButtonWidth, 158, kSpinButtonWidth,
     19},
    {WC_BUTTONA, kIdRadio4 + 0, "Scaled resize", kFirstRadio, 178, 102, 141, 19},
    {WC_BUTTONA, kIdRadio4 + 1, "Centered", kRadio, 178, 121, 141, 19},
    {WC_BUTTONA, kIdRadio4 + 2, "Tiled", kRadio, 178, 140, 141, 19},
    {WC_BUTTONA, kIdRadio4 + 3, "Stretch", kRadio, 178, 159, 141, 19},
    {WC_BUTTONA, kIdRadio4 + 4, "Fill", kRadio, 178, 178, 141, 19},
    {WC_BUTTONA, kIdRadio5 + 0, "Same picture on every monitor", kFirstRadio | BS_MULTILINE, 178,
     kRadio5Top + 14, 141, kRadio5ItemHeight},
    {WC_BUTTONA, kIdRadio5 + 1, "A picture for each monitor", kRadio | BS_MULTILINE, 178,
     kRadio5Top + 14 + kRadio5ItemHeight, 141, kRadio5ItemHeight},
    {WC_BUTTONA, kIdRadio5 + 2, "One picture across all monitors", kRadio | BS_MULTILINE, 178,
     kRadio5Top + 14 + 2 * kRadio5ItemHeight, 141, kRadio5ItemHeight},
    {WC_BUTTONA, kIdRadio2 + 0, "Next file", kFirstRadio, 178, 22, 141, 23},
    {WC_BUTTONA, kIdRadio2 + 1, "Random", kRadio, 178, 45, 141, 23},
    {WC_BUTTONA, kIdCheck1, "Start Velmora with Windows", kCheck, 352, 12, 183, 19, kRightColumn},
    {WC_BUTTONA, kIdCheck2, "Use global hotkey for manual change:", kCheck | BS_MULTILINE, 352, 60,
     125, 29, kRightColumn},
    {WC_BUTTONA, kIdOptionsClose, "&Close", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 348, 160, 147,
     23, kRightColumn, kBoldFont},
    {HOTKEY_CLASSA, kIdHotKey1, "", WS_TABSTOP | WS_GROUP, 370, 90, 125, 19, kRightColumn, 0, 0,
     WS_EX_CLIENTEDGE},
    {WC_BUTTONA, kIdColorEdit, "", BS_OWNERDRAW | WS_TABSTOP | WS_GROUP, 442, 124, 53, 19,
     kRightColumn},
    {WC_BUTTONA, kIdCheck3, "Show Progress Window", kCheck, 352, 38, 143, 19, kRightColumn},
    // Labels last, outside the radio groups.
    {WC_STATICA, kIdRadio3Words + 0, "minutes", kWord, 79, 116, 76, 21},
    {WC_STATICA, kIdRadio3Words + 1, "hours", kWord, 79, 137, 76, 21},
    {WC_STATICA, kIdRadio3Words + 2, "days", kWord, 79, 158, 76, 21},
    {WC_STATICA, kIdColorLabel, "Background Color :", SS_LEFTNOWORDWRAP | SS_NOPREFIX | WS_GROUP,
     348, 126, 93, 15, kRightColumn},
};
const FontSpec kFonts[] = {{"Tahoma", 11, false}, {"Tahoma", 11, true}};

struct Spin {
  int editId, buttonsId;
  OptionSpinEdit TOptions::*model;
};
constexpr Spin kSpins[] = {
    {kIdSpin1, kIdSpin1Buttons, &TOptions::Spin1},
    {kIdSpin2, kIdSpin2Buttons, &TOptions::Spin2},
    {kIdSpin3, kIdSpin3Buttons, &TOptions::Spin3},
};

struct Check {
  int id;
  OptionCheckBox TOptions::*model;
};
constexpr Check kChecks[] = {
    {kIdCheck1, &TOptions::Check1},
    {kIdCheck2, &TOptions::Check2},
    {kIdCheck3, &TOptions::Check3},
};

// The colour box's drop button, at its right end.
constexpr int kColorButtonWidth = 15;

class OptionsWindow : public DialogWindow, public OptionsView {
 public:
  OptionsWindow(MessageGuard& guard, TOptions& form, Win32MessagePump& pump)
      : DialogWindow(guard, pump), form_(form) {
    form_.view = this;
  }
  ~OptionsWindow() override {
    form_.view = nullptr;
    Destroy();
  }

  void Create(HWND owner) {
    RegisterClassOnce(kOptionsClass, ::GetSysColorBrush(COLOR_BTNFACE));
    DialogWindow::Create(kOptionsClass, WS_EX_CONTROLPARENT,
                         WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, "Velmora Options", {0, 0, 0, 0},
                         owner);
  }

  void CloseDialog() override { EndModal(kModalCancel); }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CREATE:
        OnCreate();
        return 0;
      case WM_PAINT:
        Paint();
        return 0;
      case WM_SHOWWINDOW:
        if (wParam) ShowModels();
        break;
      case WM_COMMAND:
        OnCommand(LOWORD(wParam), HIWORD(wParam));
        return 0;
      case WM_NOTIFY: {
        const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
        if (header.code == UDN_DELTAPOS) {
          const auto& change = *reinterpret_cast<const NMUPDOWN*>(lParam);
          StepSpin(static_cast<int>(header.idFrom) - kIdSpin1Buttons + kIdSpin1, change.iDelta);
          return TRUE;  // the buttons keep no position of their own
        }
        return 0;
      }
      case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item.CtlID == kIdColorEdit)
          DrawColorEdit(item);
        else
          DrawWord(item);
        return TRUE;
      }
    }
    return DialogWindow::HandleMessage(message, wParam, lParam);
  }

  void DpiChanged() override {
    layout_.SetDpi(Dpi());
    SetClientSize(kClientWidth, kClientHeight);
    PlaceAllControls();
    // Where a caption does not fit even so (a large font at a high DPI), the window widens.
    int shortfall = 0;
    for (const ControlSpec& spec : kControls)
      shortfall = std::max(shortfall, CaptionShortfall(Control(spec.id), Dpi(), false));
    if (shortfall > 0) {
      RECT frame{};
      ::GetWindowRect(Handle(), &frame);
      ::SetWindowPos(Handle(), nullptr, 0, 0, frame.right - frame.left + shortfall,
                     frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      PlaceAllControls();
    }
    ::InvalidateRect(Handle(), nullptr, TRUE);
  }

  void PlaceAllControls() {
    RECT client{};
    ::GetClientRect(Handle(), &client);
    const RECT sides[] = {
        {0, 0, Scale(kDividerX) - Scale(4), client.bottom},
        {Scale(kDividerX) + Scale(3), 0, client.right - Scale(2), client.bottom},
    };
    layout_.Place([](int) { return RECT{}; }, [&](int side) { return sides[side]; });
  }

 private:
  HWND Control(int id) const { return ::GetDlgItem(Handle(), id); }

  std::array<OptionRadioGroup*, 5> Groups() {
    return {&form_.Radio1, &form_.Radio2, &form_.Radio3, &form_.Radio4, &form_.Radio5};
  }

  void OnCreate() {
    layout_.Create(Handle(), kControls, kFonts);
    ::SendMessageA(Control(kIdHotKey1), HKM_SETRULES, HKCOMB_NONE | HKCOMB_S,
                   MAKELPARAM(HOTKEYF_CONTROL | HOTKEYF_SHIFT, 0));
    for (const Spin& spin : kSpins) {
      HWND buttons = Control(spin.buttonsId);
      ::SendMessageA(buttons, UDM_SETBUDDY, reinterpret_cast<WPARAM>(Control(spin.editId)), 0);
      UDACCEL once{0, 1};  // no speeding up while held
      ::SendMessageA(buttons, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&once));
      ::SetWindowSubclass(Control(spin.editId), &OptionsWindow::SpinEditProcedure, 0,
                          reinterpret_cast<DWORD_PTR>(this));
    }
    DpiChanged();
    CenterOnDesktop();
    guard_.Run("TOptions.FormCreate", [this] { form_.FormCreate(); });
    ShowModels();
  }

  // Shows every model in its control; no change handler runs.
  void ShowModels() {
    const auto groups = Groups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
      for (int i = 0; i < static_cast<int>(groups[g]->Items.size()); ++i)
        ::SendMessageA(Control(kGroups[g].firstId + i), BM_SETCHECK,
                       i == groups[g]->ItemIndex() ? BST_CHECKED : BST_UNCHECKED, 0);
      SetGroupTabStop(g);
    }
    for (const Check& check : kChecks)
      ::SendMessageA(Control(check.id), BM_SETCHECK,
                     (form_.*check.model).Checked ? BST_CHECKED : BST_UNCHECKED, 0);
    for (const Spin& spin : kSpins) {
      const OptionSpinEdit& model = form_.*spin.model;
      ::SendMessageA(Control(spin.buttonsId), UDM_SETRANGE32, model.MinValue, model.MaxValue);
      ShowSpinValue(spin);
    }
    ::SendMessageA(Control(kIdHotKey1), HKM_SETHOTKEY,
                   HotKeyControlFromShortcut(form_.HotKey1.Value), 0);
    ::InvalidateRect(Control(kIdColorEdit), nullptr, FALSE);
  }

  // Tab reaches a radio group at its chosen item, or at the first when none is chosen.
  void SetGroupTabStop(std::size_t g) {
    const OptionRadioGroup& group = *Groups()[g];
    const int stop = group.ItemIndex() < 0 ? 0 : group.ItemIndex();
    for (int i = 0; i < static_cast<int>(group.Items.size()); ++i) {
      HWND button = Control(kGroups[g].firstId + i);
      LONG_PTR style = ::GetWindowLongPtrA(button, GWL_STYLE);
      style = i == stop ? style | WS_TABSTOP : style & ~static_cast<LONG_PTR>(WS_TABSTOP);
      ::SetWindowLongPtrA(button, GWL_STYLE, style);
    }
  }

  void ShowSpinValue(const Spin& spin) {
    const int value = (form_.*spin.model).Value();
    showing_ = true;
    ::SetWindowTextA(Control(spin.editId), std::to_string(value).c_str());
    showing_ = false;
    ::SendMessageA(Control(spin.buttonsId), UDM_SETPOS32, 0, value);
  }

  const Spin* SpinOf(int editId) const {
    for (const Spin& spin : kSpins)
      if (spin.editId == editId) return &spin;
    return nullptr;
  }

  void StepSpin(int editId, int delta) {
    const Spin* spin = SpinOf(editId);
    if (!spin) return;
    (form_.*spin->model).Step(delta);
    ShowSpinValue(*spin);
    ::SendMessageA(Control(editId), EM_SETSEL, 0, -1);
  }

  // What the user typed, held to the range; text that is no number reads as the minimum.
  void TakeSpinText(const Spin& spin) {
    char text[32] = {};
    const int length = ::GetWindowTextA(Control(spin.editId), text, sizeof text);
    OptionSpinEdit& model = form_.*spin.model;
    long long value = model.MinValue;
    const auto [end, error] = std::from_chars(text, text + length, value);
    if (error == std::errc::result_out_of_range)
      value = text[0] == '-' ? model.MinValue : model.MaxValue;
    else if (error != std::errc() || end != text + length)
      value = model.MinValue;
    model.SetValue(value);
    ::SendMessageA(Control(spin.buttonsId), UDM_SETPOS32, 0, model.Value());
  }

  static LRESULT CALLBACK SpinEditProcedure(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR, DWORD_PTR self) {
    if (message == WM_KEYDOWN && (wParam == VK_PRIOR || wParam == VK_NEXT)) {
      auto* window = reinterpret_cast<OptionsWindow*>(self);
      const int delta = wParam == VK_PRIOR ? kPageStep : -kPageStep;
      window->guard_.Run("a spin edit's page key",
                         [&] { window->StepSpin(::GetDlgCtrlID(edit), delta); });
      return 0;
    }
    if (message == WM_NCDESTROY) ::RemoveWindowSubclass(edit, &OptionsWindow::SpinEditProcedure, 0);
    return ::DefSubclassProc(edit, message, wParam, lParam);
  }

  void OnCommand(int id, int code) {
    if (id == IDOK || id == IDCANCEL || id == kIdOptionsClose) {
      form_.LMDButton1Click();
      return;
    }
    const auto groups = Groups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const int index = id - kGroups[g].firstId;
      if (index < 0 || index >= static_cast<int>(groups[g]->Items.size())) continue;
      if (code == BN_CLICKED) {
        groups[g]->SetItemIndex(index);
        SetGroupTabStop(g);
      } else if (g == 2 && (code == BN_SETFOCUS || code == BN_KILLFOCUS)) {
        ::InvalidateRect(Control(kIdRadio3Words + index), nullptr, FALSE);
      }
      return;
    }
    if (id >= kIdRadio3Words && id < kIdRadio3Words + 3 && code == STN_CLICKED) {
      HWND button = Control(kIdRadio3 + id - kIdRadio3Words);
      ::SetFocus(button);
      ::SendMessageA(button, BM_CLICK, 0, 0);
      return;
    }
    for (const Check& check : kChecks) {
      if (id != check.id || code != BN_CLICKED) continue;
      (form_.*check.model).Checked = ::SendMessageA(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
      if (id == kIdCheck1) form_.Check1Change();
      if (id == kIdCheck2) form_.Check2Change();
      return;
    }
    if (const Spin* spin = SpinOf(id)) {
      if (code == EN_CHANGE && !showing_) TakeSpinText(*spin);
      if (code == EN_KILLFOCUS) ShowSpinValue(*spin);
      return;
    }
    if (id == kIdHotKey1 && code == EN_CHANGE) {
      HWND control = Control(kIdHotKey1);
      const auto value = static_cast<std::uint16_t>(::SendMessageA(control, HKM_GETHOTKEY, 0, 0));
      const Shortcut shortcut = WithHotKey1Rule(ShortcutFromHotKeyControl(value));
      if (shortcut != ShortcutFromHotKeyControl(value))
        ::SendMessageA(control, HKM_SETHOTKEY, HotKeyControlFromShortcut(shortcut), 0);
      form_.HotKey1.Value = shortcut;
      form_.HotKey1Change();
      return;
    }
    if (id == kIdColorEdit && code == BN_CLICKED) ChooseBackgroundColor();
  }

  void ChooseBackgroundColor() {
    static COLORREF custom[16] = {};  // the dialog's custom colours, kept for the run
    CHOOSECOLORA choice{};
    choice.lStructSize = sizeof choice;
    choice.hwndOwner = Handle();
    choice.rgbResult = form_.ColorEdit.Color();
    choice.lpCustColors = custom;
    choice.Flags = CC_FULLOPEN | CC_RGBINIT;
    if (::ChooseColorA(&choice)) form_.ColorEdit.SetColor(choice.rgbResult & 0x00FFFFFF);
    ::InvalidateRect(Control(kIdColorEdit), nullptr, FALSE);
  }

  void DrawColorEdit(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_WINDOW));
    ::DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    RECT button = r;
    button.left = std::max(r.left, r.right - Scale(kColorButtonWidth));
    UINT state = DFCS_SCROLLCOMBOBOX;
    if (item.itemState & ODS_SELECTED) state |= DFCS_PUSHED | DFCS_FLAT;
    if (item.itemState & ODS_DISABLED) state |= DFCS_INACTIVE;
    ::DrawFrameControl(dc, &button, DFC_SCROLL, state);

    RECT swatch{r.left + 1, r.top + 1, button.left - 1, r.bottom - 1};
    const COLORREF color = ColorFromText(form_.ColorEdit.Text()).value_or(kColorRed);
    ScopedBrush brush(::CreateSolidBrush(color));
    ::FillRect(dc, &swatch, brush.Get());
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
      ::InflateRect(&swatch, -1, -1);
      ::DrawFocusRect(dc, &swatch);
    }
  }

  // Radio3's words, with the focus rectangle of their button.
  void DrawWord(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    RECT r = item.rcItem;
    ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
    char text[32] = {};
    const int length = ::GetWindowTextA(item.hwndItem, text, sizeof text);
    const ScopedSavedDc saved(dc);
    ::SelectObject(dc, layout_.Font(kNormalFont));
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_BTNTEXT));
    RECT textRect = r;
    ::DrawTextA(dc, text, length, &textRect,
                DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_CALCRECT);
    const int height = textRect.bottom - textRect.top;
    textRect.top = r.top + (r.bottom - r.top - height) / 2;
    textRect.bottom = textRect.top + height;
    ::DrawTextA(dc, text, length, &textRect, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX);
    HWND button = Control(kIdRadio3 + static_cast<int>(item.CtlID) - kIdRadio3Words);
    const auto uiState = ::SendMessageA(Handle(), WM_QUERYUISTATE, 0, 0);
    if (::GetFocus() == button && !(uiState & UISF_HIDEFOCUS)) {
      ::InflateRect(&textRect, 1, 1);
      ::DrawFocusRect(dc, &textRect);
    }
  }

  void Paint() {
    const ScopedPaint paint(Handle());
    const HDC dc = paint.Dc();
    const auto groups = Groups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
      const RECT& b = kGroups[g].box;
      DrawGroupBox(dc, ScaleRect(b.left, b.top, b.right - b.left, b.bottom - b.top, Dpi()),
                   groups[g]->Caption, layout_.Font(kNormalFont), Dpi());
    }
    RECT divider = ScaleRect(kDividerX, kDividerTop, 2, kDividerBottom - kDividerTop, Dpi());
    ::DrawEdge(dc, &divider, EDGE_ETCHED, BF_LEFT);
  }

  TOptions& form_;
  ControlLayout layout_;
  bool showing_ = false;  // a spin edit's text is being set from its model
};

}  // namespace

std::unique_ptr<DialogWindow> CreateOptionsWindow(MessageGuard& guard, TOptions& form,
                                                  Win32MessagePump& pump, HWND owner) {
  auto window = std::make_unique<OptionsWindow>(guard, form, pump);
  window->Create(owner);
  return window;
}

}  // namespace velmora
