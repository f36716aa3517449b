// What the secondary windows share in their looks and their outside world:
// the program's colours as toolkit colours, the interface face at a pixel
// height, pictures loaded quietly from the resources, the separator line,
// and the seam through which they open web pages. Interface thread only.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/font.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <wx/gdicmn.h>

#include "controls/colours.h"
#include "controls/picture_file.h"
#include "core/app_constants.h"

class wxEvtHandler;
class wxWindow;
class wxStaticBitmap;

namespace voltrane {

class LanguageResources;
class ProgramLauncher;

// The interface face, `pixelHeight` pixels high, normal style and weight.
wxFont WindowFont(int pixelHeight);

// Makes the shipped interface font available (once per process; later
// calls do nothing). The toolkit cannot withdraw it, so no window removes it.
void RegisterWindowFont(const LanguageResources& resources);

// A 880 x 1 separator line at `pos` on `parent` showing `picture` (the
// control keeps its own copy of the picture).
wxStaticBitmap* AddSeparator(wxWindow* parent, const wxBitmap& picture, int x, int y);

// The inside of a text field: black, as the program's other entries and
// value boxes.
inline constexpr Rgb FieldColour{0, 0, 0, 255};

// The well around a text field at `field` (in the picture's pixels), on
// which a window's background picture shows the field before it is
// entered: the field's colour with a one-pixel frame, grey, or yellow while
// the field has the keyboard focus.
wxRect FieldWellRect(const wxRect& field);
void PaintFieldWell(wxBitmap& background, const wxRect& field, bool focused);

// Sizes a label to its text in its own font. Needed after SetFont: GTK
// applies a window's font later, so the toolkit's best size still measures
// the old one.
void FitLabel(wxWindow* label);

// One click handler per button identifier, bound for wxEVT_BUTTON on
// `handler` (the window), in the order given.
using ClickAction = std::pair<int, std::function<void()>>;
void BindClicks(wxEvtHandler& handler, const std::vector<ClickAction>& actions);

// Opens `url` through `launcher` (xdg-open, https only); false when the
// address is refused or the launcher fails. Nothing is shown either way.
bool OpenWindowWebPage(const std::string& url, ProgramLauncher& launcher);

}  // namespace voltrane
