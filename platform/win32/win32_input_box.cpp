// The input box: a modal dialog built from an in-memory template, so it takes the system's
// dialog handling (keyboard navigation, Enter for OK, Esc and Alt+F4 for Cancel), the visual
// style of the program's manifest and, being per-monitor aware, its window's DPI.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/win32_platform.h"

namespace velmora {

namespace {

constexpr int kPromptId = 100, kEditId = 101;
constexpr int kMaxLength = 255;

// DLGTEMPLATEEX and DLGITEMTEMPLATEEX, written WORD by WORD.
class DialogTemplate {
 public:
  void Word(WORD w) { words_.push_back(w); }
  void Dword(DWORD d) {
    Word(LOWORD(d));
    Word(HIWORD(d));
  }
  void Text(const wchar_t* text) {
    do Word(static_cast<WORD>(*text));
    while (*text++);
  }
  void AlignDword() {
    if (words_.size() % 2) Word(0);
  }
  void Item(WORD classAtom, DWORD style, DWORD exStyle, short x, short y, short cx, short cy,
            DWORD id) {
    AlignDword();
    Dword(0);  // help id
    Dword(exStyle);
    Dword(style | WS_CHILD | WS_VISIBLE);
    for (short v : {x, y, cx, cy}) Word(static_cast<WORD>(v));
    Dword(id);
    Word(0xFFFF);
    Word(classAtom);
    Text(L"");  // texts are set at WM_INITDIALOG, in the ANSI code page
    Word(0);    // no creation data
  }
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  std::vector<WORD> words_;
};

struct InputBox {
  const std::string* caption;
  const std::string* prompt;
  std::string* value;
  std::string shown;           // the field's text as the box first showed it
  HWND previous;               // the window that was active, to centre on and give back
  std::vector<HWND> disabled;  // the program's other windows, disabled while the box is up
};

std::string EditText(HWND edit) {
  std::string text(static_cast<size_t>(::GetWindowTextLengthA(edit)) + 1, '\0');
  text.resize(static_cast<size_t>(
      std::max(0, ::GetWindowTextA(edit, text.data(), static_cast<int>(text.size())))));
  return text;
}

void EnableOthers(InputBox& box) {
  for (HWND window : box.disabled)
    if (::IsWindow(window)) ::EnableWindow(window, TRUE);
  box.disabled.clear();
}

void CenterOver(HWND dialog, HWND over) {
  RECT r{}, area{};
  ::GetWindowRect(dialog, &r);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoA(::MonitorFromWindow(over ? over : dialog, MONITOR_DEFAULTTOPRIMARY), &monitor);
  if (!over || !::IsWindowVisible(over) || ::IsIconic(over) || !::GetWindowRect(over, &area))
    area = monitor.rcWork;
  const LONG w = r.right - r.left, h = r.bottom - r.top;
  LONG x = area.left + (area.right - area.left - w) / 2;
  LONG y = area.top + (area.bottom - area.top - h) / 2;
  const RECT& work = monitor.rcWork;
  x = std::max(work.left, std::min(x, work.right - w));
  y = std::max(work.top, std::min(y, work.bottom - h));
  ::SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK InputBoxProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* box = reinterpret_cast<InputBox*>(::GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      box = reinterpret_cast<InputBox*>(lParam);
      ::SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      ::SetWindowTextA(dialog, box->caption->c_str());
      ::SetDlgItemTextA(dialog, kPromptId, box->prompt->c_str());
      ::SetDlgItemTextA(dialog, IDOK, "OK");
      ::SetDlgItemTextA(dialog, IDCANCEL, "Cancel");
      HWND edit = ::GetDlgItem(dialog, kEditId);
      ::SendMessageA(edit, EM_LIMITTEXT, kMaxLength, 0);
      ::SetWindowTextA(edit, box->value->c_str());
      box->shown = EditText(edit);
      ::SendMessageA(edit, EM_SETSEL, 0, -1);
      CenterOver(dialog, box->previous);
      ::SetFocus(edit);
      return FALSE;  // the focus is set
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id != IDOK && id != IDCANCEL) return FALSE;
      // The limit holds only for typing: a longer name given to the box comes back whole, and
      // byte for byte as given when the field still shows what it showed at first.
      if (id == IDOK) {
        std::string text = EditText(::GetDlgItem(dialog, kEditId));
        if (text != box->shown) *box->value = std::move(text);
      }
      // Before the box goes, so that activation returns to the window the user came from.
      EnableOthers(*box);
      ::EndDialog(dialog, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// The message font of the system, as the program's own windows use it.
void AddFont(DialogTemplate& t) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  WORD points = 9;
  const wchar_t* face = L"Segoe UI";
  if (::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, 96)) {
    const LONG height = metrics.lfMessageFont.lfHeight;
    if (height < 0) points = static_cast<WORD>(::MulDiv(-height, 72, 96));
    if (metrics.lfMessageFont.lfFaceName[0]) face = metrics.lfMessageFont.lfFaceName;
  }
  t.Word(points);
  t.Word(FW_NORMAL);
  t.Word(MAKEWORD(FALSE, DEFAULT_CHARSET));  // italic, charset
  t.Text(face);
}

}  // namespace

bool Win32Dialogs::InputQuery(const std::string& caption, const std::string& prompt,
                              std::string& value) {
  DialogTemplate t;
  t.Word(1);       // version
  t.Word(0xFFFF);  // DLGTEMPLATEEX
  t.Dword(0);      // help id
  t.Dword(0);      // extended style
  t.Dword(DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  t.Word(4);  // items
  for (short v : {0, 0, 186, 62}) t.Word(static_cast<WORD>(v));
  t.Word(0);  // no menu
  t.Word(0);  // the dialog class
  t.Text(L"");
  AddFont(t);
  t.Item(0x0082, SS_LEFT | SS_NOPREFIX, 0, 7, 7, 172, 9, kPromptId);  // before the edit: its label
  t.Item(0x0081, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 7, 18, 172, 12, kEditId);
  t.Item(0x0080, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 75, 40, 50, 14, IDOK);
  t.Item(0x0080, BS_PUSHBUTTON | WS_TABSTOP, 0, 129, 40, 50, 14, IDCANCEL);

  std::string answer = value;
  InputBox box{&caption, &prompt, &answer, {}, ::GetActiveWindow(), {}};
  // Owned by the application window, the owner of all the program's windows; the others are
  // disabled as under the program's own modal windows.
  HWND owner = box.previous;
  while (HWND next = owner ? ::GetWindow(owner, GW_OWNER) : nullptr) owner = next;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM context) -> BOOL {
        auto& b = *reinterpret_cast<InputBox*>(context);
        if (::IsWindowVisible(window) && ::IsWindowEnabled(window)) b.disabled.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&box));
  for (HWND window : box.disabled) ::EnableWindow(window, FALSE);

  const INT_PTR result =
      ::DialogBoxIndirectParamA(::GetModuleHandleA(nullptr), t.Get(), owner, &InputBoxProcedure,
                                reinterpret_cast<LPARAM>(&box));
  const DWORD error = ::GetLastError();
  EnableOthers(box);
  if (box.previous && ::IsWindow(box.previous) && ::IsWindowVisible(box.previous) &&
      ::GetActiveWindow() != box.previous)
    ::SetActiveWindow(box.previous);
  if (result == -1 || result == 0) throw PlatformError("DialogBoxIndirectParamA", error);
  if (result != IDOK) return false;
  value = answer;
  return true;
}

}  // namespace velmora
