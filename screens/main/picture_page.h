// A page that is its background picture only: stands in for a page whose
// controls are not built, so the tabs and the page host work throughout.
// Interface thread only.
#pragma once

#include <wx/bitmap.h>

#include "screens/main/screen_page.h"

class ImagePanel;
class ScreenContext;

class PicturePage : public ScreenPage {
 public:
  PicturePage(wxWindow* pageHost, ScreenContext& context, const char* picture);
  wxWindow* Panel() override;

 private:
  wxBitmap m_background;
  ImagePanel* m_panel = nullptr;
};
