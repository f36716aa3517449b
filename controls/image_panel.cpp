/*
 * Passes construction straight to BaseImagePanel and ends the erase event in an empty handler,
 * which keeps the toolkit's default erase from running.
 */
#include "controls/image_panel.h"

wxBEGIN_EVENT_TABLE(ImagePanel, BaseImagePanel)
  EVT_ERASE_BACKGROUND(ImagePanel::OnEraseBackground)
wxEND_EVENT_TABLE()

ImagePanel::ImagePanel(wxWindow* parent, wxWindowID id, const wxBitmap* bitmap, const wxPoint& pos,
                       const wxSize& size, long style)
    : BaseImagePanel(parent, id, bitmap, pos, size, style) {}

ImagePanel::~ImagePanel() = default;

void ImagePanel::OnEraseBackground(wxEraseEvent&) {
  // As the base: the picture is the background.
}
