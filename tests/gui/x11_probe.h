// Reads what a user would see on the X display: the top-level windows of a
// process, their titles, sizes and window-manager hints.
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
  std::vector<TopWindow> Windows();
  std::vector<TopWindow> ViewableWindowsOf(long pid);
  int ScreenWidth() const;
  int ScreenHeight() const;
  // Asks the window to close, as a window manager's close box does.
  void RequestClose(Window window);

  // A user's left click at a point of the screen, through the X server's
  // input (xdotool's XTest events); true when it was delivered.
  bool ClickAt(int x, int y);
  // A press, moves and a release, as a user's drag.
  bool DragFrom(int x, int y, int toX, int toY);
  // A user's typing of `text` (printable ASCII) into the window that has
  // the keyboard focus, through the X server's input (xdotool type).
  bool TypeText(const std::string& text);
  // The screen's pixels in a rectangle, 3 bytes (RGB) each, row by row;
  // empty when the rectangle leaves the screen.
  std::vector<unsigned char> Grab(int x, int y, int width, int height);

 private:
  std::string Title(Window window);
  Display* m_display = nullptr;
};
