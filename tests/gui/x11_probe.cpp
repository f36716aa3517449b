/*
 * Reads windows, their properties and screen pixels over one Xlib connection, and produces mouse
 * and key input by running xdotool. Window lists come from walking the tree down from the root and
 * describing each window met. The walk and the pixel grab sync first, so that requests sent
 * earlier on this connection have been handled. Requests to close or maximise are only flushed out
 * and return before the window has reacted, so a caller has to wait for the effect. Input calls
 * return once xdotool has exited, true if it succeeded.
 */
#include "x11_probe.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

XErrorHandler g_previousHandler = nullptr;

// A window the probe looks at may go away meanwhile (a dialog closing, a
// window manager's frame being taken down): the request then fails with
// BadWindow or BadDrawable, and Xlib's own handler would end the test.
// Such a window simply reads as gone; any other error is Xlib's as before.
int IgnoreVanishedWindows(Display* display, XErrorEvent* error) {
  // Returning lets the failed call come back to its caller with its own failure status, which the
  // callers here test.
  if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
  return g_previousHandler ? g_previousHandler(display, error) : 0;
}

}  // namespace

X11Probe::X11Probe() : m_display(XOpenDisplay(nullptr)) {
  // Xlib keeps one error handler for the whole process, so it is set once. A second probe setting
  // it again would save IgnoreVanishedWindows as its own predecessor, and any other error would
  // then call itself without end.
  static const bool installed = [] {
    g_previousHandler = XSetErrorHandler(IgnoreVanishedWindows);
    return true;
  }();
  (void)installed;
}

X11Probe::~X11Probe() {
  // XOpenDisplay gives null when it cannot reach a server, and XCloseDisplay must not be given
  // that.
  if (m_display) XCloseDisplay(m_display);
}

int X11Probe::ScreenWidth() const { return DisplayWidth(m_display, DefaultScreen(m_display)); }
int X11Probe::ScreenHeight() const { return DisplayHeight(m_display, DefaultScreen(m_display)); }

std::string X11Probe::Title(Window window) {
  Atom netName = XInternAtom(m_display, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  // The length counts 32-bit units, so up to 4096 bytes of title are read. A missing property
  // leaves data null and leads on to the older name below; a UTF-8 title that is present but empty
  // is returned as it is.
  if (XGetWindowProperty(m_display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    title.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
    return title;
  }
  char* name = nullptr;
  if (XFetchName(m_display, window, &name) && name) {
    title = name;
    XFree(name);
  }
  return title;
}

TopWindow X11Probe::Describe(Window id) {
  TopWindow w;
  w.id = id;
  XWindowAttributes attributes;
  // A window that has gone by now comes back with nothing but its id filled in.
  if (!XGetWindowAttributes(m_display, w.id, &attributes)) return w;
  Window child;
  // The attributes hold a position relative to the parent, which may be a window manager's frame,
  // so the window's own corner (0, 0) is translated to root coordinates instead.
  XTranslateCoordinates(m_display, w.id, DefaultRootWindow(m_display), 0, 0, &w.x, &w.y, &child);
  w.width = attributes.width;
  w.height = attributes.height;
  // Viewable means that the window and all its ancestors are mapped; other windows may still cover
  // it.
  w.viewable = attributes.map_state == IsViewable;

  Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
  Atom motifAtom = XInternAtom(m_display, "_MOTIF_WM_HINTS", False);
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(m_display, w.id, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                         &data) == Success &&
      data) {
    // Xlib hands out format 32 items as C longs, 8 bytes each on 64-bit Linux, so the cast must be
    // to unsigned long and not to a 32-bit type. The same holds for the other properties read this
    // way.
    if (items == 1) w.pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    XFree(data);
  }
  // Cleared so that the check below cannot take the buffer just freed for a new one if this call
  // fails.
  data = nullptr;
  if (XGetWindowProperty(m_display, w.id, motifAtom, 0, 5, False, AnyPropertyType, &type, &format, &items, &after,
                         &data) == Success &&
      data) {
    auto* hints = reinterpret_cast<unsigned long*>(data);
    // flags bit 1: the decorations field is valid.
    if (items >= 3 && (hints[0] & 2)) w.motifDecorations = static_cast<long>(hints[2]);
    XFree(data);
  }
  XSizeHints sizeHints;
  long supplied = 0;
  if (XGetWMNormalHints(m_display, w.id, &sizeHints, &supplied)) {
    // Each limit is taken only when its flag is set; without the flag the fields mean nothing.
    if (sizeHints.flags & PMinSize) w.minSize = std::make_pair(sizeHints.min_width, sizeHints.min_height);
    if (sizeHints.flags & PMaxSize) w.maxSize = std::make_pair(sizeHints.max_width, sizeHints.max_height);
  }
  w.title = Title(w.id);
  return w;
}

// Goes depth first and stops at a window that has a process id, so a program's inner windows are
// not listed apart from it. The root's children are depth 0, and windows at depth kFrameDepth are
// still described but not entered. XQueryTree lists siblings from the bottom of the stack to the
// top, and the result keeps that order.
void X11Probe::CollectTopWindows(Window parent, int depth, std::vector<TopWindow>& found) {
  Window root, parentOfParent;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(m_display, parent, &root, &parentOfParent, &children, &count)) return;
  for (unsigned int i = 0; i < count; ++i) {
    TopWindow w = Describe(children[i]);
    // A window manager puts each program's window into a frame of its own
    // (a few levels down); its own windows carry no process id.
    if (w.pid != 0) {
      found.push_back(w);
    } else if (depth < kFrameDepth) {
      CollectTopWindows(children[i], depth + 1, found);
    }
  }
  if (children) XFree(children);
}

std::vector<TopWindow> X11Probe::Windows() {
  std::vector<TopWindow> result;
  XSync(m_display, False);
  CollectTopWindows(DefaultRootWindow(m_display), 0, result);
  return result;
}

bool X11Probe::WindowManagerRunning() {
  // A window manager that follows the desktop conventions names its check
  // window on the root window, and the check window names itself again.
  const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
  const auto checkWindow = [&](Window window) -> Window {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(m_display, window, check, 0, 1, False, XA_WINDOW, &type, &format, &items, &after,
                           &data) == Success &&
        data) {
      if (items == 1) found = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
      XFree(data);
    }
    return found;
  };
  XSync(m_display, False);
  const Window named = checkWindow(DefaultRootWindow(m_display));
  // A window manager that died may leave its property on the root. The id then names a window that
  // is gone, the second lookup gives 0, and the answer is false.
  return named != 0 && checkWindow(named) == named;
}

std::vector<TopWindow> X11Probe::ViewableWindowsOf(long pid) {
  std::vector<TopWindow> result;
  for (const TopWindow& w : Windows()) {
    if (w.pid == pid && w.viewable) result.push_back(w);
  }
  return result;
}

std::vector<std::pair<int, int>> X11Probe::IconSizes(Window window) {
  std::vector<std::pair<int, int>> sizes;
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  // Width, height and width x height pixels per icon, one after another.
  if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_WM_ICON", False), 0, 1 << 20, False,
                         XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
      data) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    // Both size values must lie within the items read. A 16 x 16 icon followed by a 32 x 32 one:
    // the first takes 2 + 256 = 258 items, the second starts at 258 and ends at 1284, where the
    // loop stops. The pixels themselves are not read.
    for (unsigned long at = 0; at + 2 <= items;) {
      const unsigned long width = values[at], height = values[at + 1];
      sizes.emplace_back(static_cast<int>(width), static_cast<int>(height));
      at += 2 + width * height;
    }
    XFree(data);
  }
  return sizes;
}

void X11Probe::RequestClose(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  // It asks that program to close the window, as a title bar's close button does, and the program
  // may decline.
  XSendEvent(m_display, window, False, NoEventMask, &event);
  XFlush(m_display);
}

bool X11Probe::Maximised(Window window) {
  const Atom vertical = XInternAtom(m_display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  const Atom horizontal = XInternAtom(m_display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  Atom type;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  bool hasVertical = false;
  bool hasHorizontal = false;
  XSync(m_display, False);
  if (XGetWindowProperty(m_display, window, XInternAtom(m_display, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM,
                         &type, &format, &items, &after, &data) == Success &&
      data) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < items; ++i) {
      hasVertical = hasVertical || atoms[i] == vertical;
      hasHorizontal = hasHorizontal || atoms[i] == horizontal;
    }
    XFree(data);
  }
  // A window maximised in one direction only does not count.
  return hasVertical && hasHorizontal;
}

void X11Probe::RequestMaximised(Window window, bool maximised) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(m_display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = maximised ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
  event.xclient.data.l[1] = static_cast<long>(XInternAtom(m_display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
  event.xclient.data.l[2] = static_cast<long>(XInternAtom(m_display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
  event.xclient.data.l[3] = 2;  // from a pager or a user's direct action
  // The request goes to the root window, where a window manager listens with these masks; the
  // window it is about is named inside the event. With no window manager running, nothing acts on
  // it.
  XSendEvent(m_display, DefaultRootWindow(m_display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &event);
  XFlush(m_display);
}

namespace {

// Runs xdotool with `args` as its arguments, without a shell: no text needs quoting.
bool Xdotool(const std::vector<std::string>& args) {
  // execvp wants writable strings and a closing null, so the pointers lead into local copies that
  // must outlive the call. All of it is built before the fork, leaving the child only to exec or
  // exit.
  std::vector<char*> argv;
  std::string program = "xdotool";
  argv.push_back(program.data());
  std::vector<std::string> copies(args);
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    ::execvp("xdotool", argv.data());
    ::_exit(127);
  }
  int status = -1;
  // A child that could not start xdotool exits with 127, so a missing program reads as false, just
  // like a failed command or a death by signal.
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool X11Probe::MoveTo(int x, int y) {
  return Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
}

// The "--" ends xdotool's options, so a text that begins with a dash is typed and not parsed.
bool X11Probe::TypeText(const std::string& text) { return Xdotool({"type", "--delay", "30", "--", text}); }

bool X11Probe::PressKey(const std::string& key) { return Xdotool({"key", "--delay", "30", key}); }

bool X11Probe::ClickAt(int x, int y) {
  // xdotool's --sync waits for the pointer to move, which it never does when
  // it already lies there (a second click on the same button): that click
  // comes without a move, at a hand's pace (the skinned buttons swallow a
  // click that follows the last one within 250 ms).
  Window root = 0, child = 0;
  int rootX = -1, rootY = -1, winX = 0, winY = 0;
  unsigned int mask = 0;
  XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
  // The pause of 0.4 s comes before the click, so even straight after an earlier click the 250 ms
  // have passed.
  if (rootX == x && rootY == y) return Xdotool({"sleep", "0.4", "click", "1"});
  return Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "sleep", "0.05", "click", "1"});
}

// One xdotool run presses the whole list in order, which keeps the pace between keys free of
// process starts.
bool X11Probe::PressKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> args{"key", "--delay", "60"};
  args.insert(args.end(), keys.begin(), keys.end());
  return Xdotool(args);
}

// The pointer goes by way of the midpoint, so the program gets a move with the button held before
// the end point: from (10, 20) to (50, 40) it passes (30, 30).
bool X11Probe::DragFrom(int x, int y, int toX, int toY) {
  // At a hand's pace: the program sees the press before the pointer moves on.
  return Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "sleep", "0.2", "mousedown", "1",
                  "sleep", "0.2", "mousemove", "--sync", std::to_string((x + toX) / 2), std::to_string((y + toY) / 2),
                  "sleep", "0.2", "mousemove", "--sync", std::to_string(toX), std::to_string(toY), "sleep", "0.2",
                  "mouseup", "1"});
}

std::vector<unsigned char> X11Probe::Grab(int x, int y, int width, int height) {
  std::vector<unsigned char> rgb;
  // XGetImage fails with BadMatch on an area that leaves the screen, an error the handler above
  // does not absorb. Such an area gives an empty result instead: on a screen 1024 wide, x 1000
  // with width 24 is read and width 25 is not.
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > ScreenWidth() || y + height > ScreenHeight()) {
    return rgb;
  }
  XSync(m_display, False);
  XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return rgb;
  rgb.reserve(static_cast<std::size_t>(width) * height * 3);
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      const unsigned long pixel = XGetPixel(image, col, row);
      // Expects red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x336699 gives 0x33,
      // 0x66, 0x99. Rows follow each other without padding, which a caller's index arithmetic
      // relies on.
      rgb.push_back(static_cast<unsigned char>((pixel >> 16) & 0xff));
      rgb.push_back(static_cast<unsigned char>((pixel >> 8) & 0xff));
      rgb.push_back(static_cast<unsigned char>(pixel & 0xff));
    }
  }
  // Frees the pixel data along with the structure.
  XDestroyImage(image);
  return rgb;
}
