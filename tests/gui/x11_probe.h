// Reads what a user would see on the X display: the top-level windows of a
// process (inside a window manager's frames too), their titles, sizes and
// window-manager hints.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

struct TopWindow {
  Window id = 0;
  long pid = 0;
  std::string title;
  int x = 0;  // top-left corner on the screen
  int y = 0;
  int width = 0;
  int height = 0;
  bool viewable = false;
  std::optional<long> motifDecorations;  // absent when the window sets no Motif hints
  std::optional<std::pair<int, int>> minSize;
  std::optional<std::pair<int, int>> maxSize;
};

class X11Probe {
 public:
  X11Probe();
  ~X11Probe();
  bool Ok() const { return m_display != nullptr; }
  // The windows of the programs, each with its process id.
  std::vector<TopWindow> Windows();
  std::vector<TopWindow> ViewableWindowsOf(long pid);
  // Whether a window manager runs on the display (one that announces
  // itself as the desktop conventions ask).
  bool WindowManagerRunning();
  int ScreenWidth() const;
  int ScreenHeight() const;
  // The sizes of the icons a window offers the desktop (_NET_WM_ICON), in
  // their order; empty when it sets none.
  std::vector<std::pair<int, int>> IconSizes(Window window);
  // Asks the window to close, as a window manager's close box does.
  void RequestClose(Window window);
  // Whether the window manager shows the window maximised both ways
  // (_NET_WM_STATE).
  bool Maximised(Window window);
  // Asks the window manager to maximise the window or to restore it, as
  // the title bar's button does (a _NET_WM_STATE message to the root).
  void RequestMaximised(Window window, bool maximised);

  // A user's left click at a point of the screen, through the X server's
  // input (xdotool's XTest events); true when it was delivered.
  bool ClickAt(int x, int y);
  // Keys typed as a user types them, into whatever has the keyboard focus
  // (xdotool key names: "1", "ctrl+a", "BackSpace", "Return").
  bool PressKeys(const std::vector<std::string>& keys);
  // A press, moves and a release, as a user's drag.
  bool DragFrom(int x, int y, int toX, int toY);
  // Moves the pointer to a point of the screen, without a click.
  bool MoveTo(int x, int y);
  // A user's typing into the window that has the keyboard (under the
  // pointer, as no window manager runs): every character of `text`, line
  // breaks as Return.
  bool TypeText(const std::string& text);
  // One key press and release by its X name ("Return", "ctrl+a").
  bool PressKey(const std::string& key);
  // The screen's pixels in a rectangle, 3 bytes (RGB) each, row by row;
  // empty when the rectangle leaves the screen.
  std::vector<unsigned char> Grab(int x, int y, int width, int height);

 private:
  static constexpr int kFrameDepth = 3;  // levels of a window manager's frame above a program's window
  std::string Title(Window window);
  TopWindow Describe(Window window);
  void CollectTopWindows(Window parent, int depth, std::vector<TopWindow>& found);
  Display* m_display = nullptr;
};
