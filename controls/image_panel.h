// A BaseImagePanel meant for whole pages, window backgrounds, icons and
// status pictures. It paints like its base; GTK 3 double-buffers every
// window itself, so it adds nothing else. It answers with the class
// information of BaseImagePanel. Interface thread only.
#pragma once

#include "controls/base_image_panel.h"

class ImagePanel : public BaseImagePanel {
 public:
  // `bitmap` is borrowed, as for BaseImagePanel.
  ImagePanel(wxWindow* parent, wxWindowID id, const wxBitmap* bitmap, const wxPoint& pos, const wxSize& size,
             long style);
  ~ImagePanel() override;

 private:
  void OnEraseBackground(wxEraseEvent& event);

  wxDECLARE_EVENT_TABLE();
};
