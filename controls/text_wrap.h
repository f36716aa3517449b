// Breaks a text into lines no wider than a given width, for the dialogs
// that draw their texts themselves. Line breaks in the text are kept; lines
// break between words; a word wider than the width alone is broken between
// letters, so nothing is ever cut at the edge. Blanks at a break are
// dropped. No toolkit window is needed: the caller measures.
// Any thread.
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

// The width, in pixels, that a text takes in the caller's font.
using TextMeasure = std::function<int(const wxString&)>;

std::vector<wxString> WrapText(const wxString& text, int width, const TextMeasure& measure);

// WrapText's lines joined by "\n".
wxString WrapTextJoined(const wxString& text, int width, const TextMeasure& measure);
