// A panel that paints one borrowed picture at its top-left corner and
// nothing else: no scaling, no tiling, no background. Children (buttons,
// texts, sliders) stand on the picture. Interface thread only.
#pragma once

#include <wx/custombgwin.h>
#include <wx/panel.h>

class wxBitmap;
class wxDC;

class BaseImagePanel : public wxCustomBackgroundWindow<wxPanel> {
 public:
  // No window yet: for the class factory and for two-step creation.
  BaseImagePanel();
  // `bitmap` is borrowed (null for none); it must outlive the panel or be
  // replaced first. The panel never frees it.
  BaseImagePanel(wxWindow* parent, wxWindowID id, const wxBitmap* bitmap, const wxPoint& pos,
                 const wxSize& size, long style);
  ~BaseImagePanel() override;

  // Creates the window of a default-constructed panel; the window name is "panel".
  bool Create(wxWindow* parent, wxWindowID id, const wxBitmap* bitmap, const wxPoint& pos, const wxSize& size,
              long style);

  // Replaces the borrowed picture (null allowed). No repaint: callers that
  // want the change on screen at once call Refresh().
  void SetImage(const wxBitmap* bitmap) { m_bitmap = bitmap; }
  const wxBitmap* GetImage() const { return m_bitmap; }

  // Paints what the panel shows: the picture at (0, 0), when it has a valid one.
  void DrawContent(wxDC& dc) const;

  // For a child with a window of its own, which on GTK covers its parent:
  // paints into `dc` (the child's) the part of the picture of the nearest
  // picture panel above `child` that lies under it, so that the child's
  // transparent pixels show the page. False, painting nothing, when no
  // panel above has a valid picture.
  static bool DrawPictureBehind(const wxWindow& child, wxDC& dc);
  // A picture of `child`'s size: what DrawPictureBehind paints (black where
  // it paints nothing) with `over` (null for none) laid on it, its
  // transparency kept. A lamp that goes on and off swaps two of these
  // instead of being shown and hidden: showing or hiding a window makes the
  // toolkit lay out and repaint the whole top-level window.
  static wxBitmap PictureBehind(const wxWindow& child, const wxBitmap* over);

  // A hidden panel and its children take no part in the toolkit's idle
  // pass (see controls/idle_events.h).
  bool SendIdleEvents(wxIdleEvent& event) override;

 protected:
  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent& event);

  const wxBitmap* m_bitmap = nullptr;

 private:
  wxDECLARE_DYNAMIC_CLASS(BaseImagePanel);
  wxDECLARE_EVENT_TABLE();
};
