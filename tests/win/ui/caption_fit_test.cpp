// Every caption of every window shows whole at the DPIs users run at: its text, in the font the
// window gives it, fits its control, and the control lies inside its window; captions keep apart
// from each other, from the window's edges and from the wallpaper list's frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "listwindow/thumbnail_frames.h"
#include "shell_fixture.h"
#include "ui/control_table.h"

namespace velmora {
namespace {

// Measures the captions of the real windows at 96, 120, 144 and 192 DPI. The first test looks for
// clipped text in every window, the second compares the ink of each Options caption with the other
// controls, and the third paints the wallpaper list into a bitmap and searches it for caption
// pixels outside the frames. The windows are built anew for each DPI and sent WM_DPICHANGED, so no
// monitor of that DPI is needed. The first two tests gather their faults as text, so one failure
// lists them all.
std::vector<std::string> ClippedCaptions(HWND window, UINT dpi) {
  struct Context {
    HWND window;
    UINT dpi;
    RECT client;
    std::vector<std::string> clipped;
  } context{window, dpi, {}, {}};
  ::GetClientRect(window, &context.client);
  ::EnumChildWindows(
      window,
      [](HWND control, LPARAM data) -> BOOL {
        // A callback without captures is what the system accepts, so the context travels in the
        // LPARAM. The enumeration also reaches children of children, which the GetParent check
        // leaves out.
        auto& c = *reinterpret_cast<Context*>(data);
        // The windows are hidden: the control's own visibility counts.
        if (!(::GetWindowLongPtrA(control, GWL_STYLE) & WS_VISIBLE) ||
            ::GetParent(control) != c.window)
          return TRUE;
        char text[128] = {};
        ::GetWindowTextA(control, text, sizeof text);
        const int shortfall = CaptionShortfall(control, c.dpi);
        RECT r{};
        ::GetWindowRect(control, &r);
        ::MapWindowPoints(nullptr, c.window, reinterpret_cast<POINT*>(&r), 2);
        // Hardly any caption fits 10 by 10 pixels, so a positive result here marks a control that
        // really draws its text. Just those are held to the window's edges.
        const bool captioned = text[0] && CaptionShortfall(control, {10, 10}, c.dpi, true) > 0;
        // At most one fault is noted for each control, clipped text before a crossed edge.
        if (shortfall > 0)
          c.clipped.push_back(std::string(text) + " short by " + std::to_string(shortfall));
        else if (captioned && (r.left < 0 || r.right > c.client.right))
          c.clipped.push_back(std::string(text) + " runs past the window's edge");
        else if (captioned && (r.top < 0 || r.bottom > c.client.bottom))
          c.clipped.push_back(std::string(text) + " runs past the window's bottom");
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&context));
  return context.clipped;
}

TEST(CaptionFit, EveryCaptionOfEveryWindowFitsAt96To192Dpi) {
  for (UINT dpi : {96u, 120u, 144u, 192u}) {
    SCOPED_TRACE(testing::Message() << dpi << " DPI");
    // A new shell for each DPI, so sizes are scaled once from the created layout and rounding does
    // not pile up from one DPI to the next.
    ShellFixture shell;
    OtherWindows others(shell.state, shell.views.main);
    // The scan window shows a folder while it searches.
    ::SetWindowTextA(others.search.Control(kIdSearchLabel), "C:\\Pictures");

    const std::pair<const char*, BaseWindow*> windows[] = {{"main", &shell.window},
                                                           {"Options", others.options.get()},
                                                           {"About", &others.about},
                                                           {"progress", &others.progress},
                                                           {"scan", &others.search}};
    for (const auto& [name, window] : windows) {
      MoveToDpi(window->Handle(), dpi);
      // Stops the test if the window did not take the DPI, since the measurements after it would
      // then mean nothing.
      ASSERT_EQ(window->Dpi(), dpi) << name;
      EXPECT_EQ(ClippedCaptions(window->Handle(), dpi), std::vector<std::string>{}) << name;
    }
  }
}

RECT ScreenRectIn(HWND window, HWND control) {
  RECT r{};
  ::GetWindowRect(control, &r);
  ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string Describe(const RECT& r) {
  // Room enough: four numbers of at most 11 characters and 7 signs make 51.
  char text[64];
  std::snprintf(text, sizeof text, "(%ld,%ld)-(%ld,%ld)", r.left, r.top, r.right, r.bottom);
  return text;
}

// What a caption covers of its control: a left-aligned one line up to the end of its text, a
// centred or wrapped one the whole control.
RECT CaptionInk(HWND window, HWND control, UINT dpi) {
  RECT r = ScreenRectIn(window, control);
  const auto style = static_cast<DWORD>(::GetWindowLongPtrA(control, GWL_STYLE));
  // A longer class name is cut off here, which does no harm, as it still differs from "Button".
  char name[16] = {};
  ::GetClassNameA(control, name, sizeof name);
  const bool button = lstrcmpiA(name, "Button") == 0;
  const DWORD type = style & BS_TYPEMASK;
  // The type bits mean something for buttons alone, so other controls are sorted out first and
  // count as left-aligned.
  const bool leftAligned = !button || type == BS_AUTOCHECKBOX || type == BS_AUTORADIOBUTTON ||
                           type == BS_CHECKBOX || type == BS_RADIOBUTTON;
  // Against a width of 0 the shortfall is the full width of the text. With a control from 342 to
  // 495 and a text 120 wide, the ink ends at 462; the minimum keeps a text that is too long from
  // reaching past its control.
  if (leftAligned && !(button && (style & BS_MULTILINE)))
    r.right = std::min<LONG>(r.right,
                             r.left + CaptionShortfall(control, {0, r.bottom - r.top}, dpi, false));
  return r;
}

TEST(CaptionFit, OptionsCaptionsKeepApartTheCloseStaysBoldAndColumnsLineUpAt96To192Dpi) {
  for (UINT dpi : {96u, 120u, 144u, 192u}) {
    SCOPED_TRACE(testing::Message() << dpi << " DPI");
    ShellFixture shell;
    OtherWindows others(shell.state, shell.views.main);
    HWND window = others.options->Handle();
    MoveToDpi(window, dpi);
    RECT client{};
    ::GetClientRect(window, &client);

    std::vector<HWND> controls, captioned;
    for (HWND c = ::GetWindow(window, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      // The style bit is read because IsWindowVisible would say no for every control of a hidden
      // dialog.
      if (!(::GetWindowLongPtrA(c, GWL_STYLE) & WS_VISIBLE)) continue;
      controls.push_back(c);
      char text[128] = {};
      if (::GetWindowTextA(c, text, sizeof text) > 0) captioned.push_back(c);
    }
    std::vector<std::string> faults;
    for (HWND c : captioned) {
      char text[128] = {};
      ::GetWindowTextA(c, text, sizeof text);
      const RECT ink = CaptionInk(window, c, dpi);
      std::string what = text;
      what += ' ';
      what += Describe(ink);
      // One pixel must stay free on each side: in a client area 506 wide, ink may end at 505 but
      // not at 506.
      if (ink.left < 1 || ink.top < 1 || ink.right > client.right - 1 ||
          ink.bottom > client.bottom - 1)
        faults.push_back(what + " touches the window's edge");
      // The ink is held against whole controls, those without text included, so a caption running
      // into an edit box is found as well.
      for (HWND other : controls) {
        RECT overlap{}, rect = ScreenRectIn(window, other);
        // Rectangles that merely share an edge do not intersect, so controls placed side by side
        // are no fault.
        if (other != c && ::IntersectRect(&overlap, &ink, &rect))
          faults.push_back(what + " touches control " + std::to_string(::GetDlgCtrlID(other)) +
                           ' ' + Describe(rect));
      }
    }
    EXPECT_EQ(faults, std::vector<std::string>{});

    LOGFONTA font{};
    ::GetObjectA(reinterpret_cast<HFONT>(
                     ::SendMessageA(::GetDlgItem(window, kIdOptionsClose), WM_GETFONT, 0, 0)),
                 sizeof font, &font);
    // Asked of the button after the move, since its font has to stay bold at the new DPI too.
    EXPECT_GE(font.lfWeight, FW_BOLD) << "Close";

    const auto leftOf = [&](int id) { return ScreenRectIn(window, ::GetDlgItem(window, id)).left; };
    EXPECT_EQ(leftOf(kIdCheck2), leftOf(kIdCheck1));
    EXPECT_EQ(leftOf(kIdCheck3), leftOf(kIdCheck1));
    // Walks up from a group's first id until no control has the next one. This relies on the ids
    // within a group having no gap and on the id after its last button being unused.
    for (int first : {kIdRadio1, kIdRadio2, kIdRadio3, kIdRadio4, kIdRadio5})
      for (int id = first + 1; ::GetDlgItem(window, id); ++id)
        EXPECT_EQ(leftOf(id), leftOf(first)) << "radio " << id;
  }
}

// The list's captions, long ones among them and one selected, leave no ink outside the wide
// frames of their entries, and the list needs no horizontal scroll bar.
TEST(CaptionFit, WallpaperListCaptionsStayInsideTheirFramesAt96To192Dpi) {
  const char* const names[] = {"Landscapes_Mountain_Lake_Sunrise_2019_0815.jpg",
                               "Beach at dusk, the long way home along the coast.png", "x.jpg",
                               "IMG_20240101_123456789.jpeg"};
  for (UINT dpi : {96u, 120u, 144u, 192u}) {
    SCOPED_TRACE(testing::Message() << dpi << " DPI");
    ShellFixture shell;
    MoveToDpi(shell.window.Handle(), dpi);
    HWND list = shell.window.Control(kIdListView1);
    shell.state.ListView1.BeginUpdate();
    // Ten entries for each of the four names, mixing long and short captions side by side.
    for (int i = 0; i < 40; ++i) {
      const std::string name = names[i % 4];
      shell.state.ListView1.Add({name, "C:\\Users\\Public\\Pictures\\" + name});
    }
    shell.state.ListView1.EndUpdate();
    // Item 1 is the long caption with spaces, so the selected look is tested on text that has to
    // be wrapped or cut.
    SelectListItem(list, 1, true);
    // Messages still queued are handled before measuring, so that work waiting in the queue cannot
    // move the entries afterwards.
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);

    SCROLLBARINFO bar{};
    bar.cbSize = sizeof bar;
    ASSERT_TRUE(::GetScrollBarInfo(list, OBJID_HSCROLL, &bar));
    // The first state is that of the bar as a whole; hidden or disabled will both do.
    EXPECT_TRUE(bar.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE))
        << "a horizontal scroll bar";

    RECT client{};
    ::GetClientRect(list, &client);
    std::vector<RECT> insides;
    const int count = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // The left field is input here: it tells the list which part of the item to measure, and the
      // answer then overwrites the whole rectangle.
      RECT icon{LVIR_ICON, 0, 0, 0};
      ::SendMessageA(list, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&icon));
      // The thumbnail sits in the middle of the icon area, with the spare space split evenly on
      // both sides.
      const int left = icon.left + (icon.right - icon.left - kThumbnailWidth) / 2;
      const int top = icon.top + (icon.bottom - icon.top - kThumbnailHeight) / 2;
      const auto frames = ThumbnailFramesAt(left, top, 0, client.bottom, kThumbnailWidth,
                                            kThumbnailHeight, static_cast<int>(dpi));
      // An entry without frames adds no inside, so any ink it had would count as outside.
      if (!frames) continue;
      // The first point gives the left and bottom lines, the second the top and the third the
      // right. With lines at x 20 and 180 the inside covers 21 to 179, because a rectangle's right
      // and bottom edges are not part of it.
      const RECT inside{frames->wide[0].x + 1, frames->wide[1].y + 1, frames->wide[2].x,
                        frames->wide[0].y};
      for (const RECT& other : insides) {
        RECT overlap{};
        // If two insides overlapped, a caption straying into its neighbour would pass as being in
        // a frame.
        EXPECT_FALSE(::IntersectRect(&overlap, &inside, &other))
            << "entry " << i << "'s frame " << Describe(inside) << " over " << Describe(other);
      }
      insides.push_back(inside);
    }
    // With too few frames the pixel search below would prove little.
    ASSERT_GT(insides.size(), 4u);

    const HDC screen = ::GetDC(list);
    const HDC memory = ::CreateCompatibleDC(screen);
    // Made from the screen's context, because a new memory context holds a monochrome bitmap and
    // one compatible with it would be monochrome too.
    const HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
    ::ReleaseDC(list, screen);
    // Kept to be put back before the clean-up, as a bitmap should not be deleted while it is
    // selected into a context.
    const HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::FillRect(memory, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    ::SendMessageA(list, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory),
                   PRF_CLIENT | PRF_ERASEBKGND);
    const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
    int outside = 0;
    POINT first{-1, -1};
    for (int y = 0; y < client.bottom; ++y)
      for (int x = 0; x < client.right; ++x) {
        const COLORREF pixel = ::GetPixel(memory, x, y);
        // Ink is a pixel whose strongest channel is below 96, or one in exactly the highlight
        // colour: (80,80,80) counts, while a bright blue counts only if it is that colour.
        const bool ink = std::max({GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)}) < 96 ||
                         pixel == highlight;
        if (!ink) continue;
        const POINT p{x, y};
        // The count goes up only for a pixel that lies in no inside, and the position is kept for
        // the first of them alone, so the message points at one place to look.
        if (std::none_of(insides.begin(), insides.end(),
                         [&](const RECT& r) { return ::PtInRect(&r, p); }) &&
            outside++ == 0)
          first = p;
      }
    ::SelectObject(memory, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    EXPECT_EQ(outside, 0) << "caption pixels outside the frames, the first at (" << first.x << ","
                          << first.y << ")";
  }
}

}  // namespace
}  // namespace velmora
