// Loading one picture of the program's images (the user's language, else
// English) without a word: a missing or broken file gives an invalid bitmap
// (which the controls treat as no picture), never a message box.
// Interface thread only.
#pragma once

#include <string>

#include <wx/bitmap.h>

namespace voltrane {
class LanguageResources;
}

// `relativePath` below the images folder, e.g. "p_status/s1_bg.png".
wxBitmap LoadPicture(const voltrane::LanguageResources& resources, const std::string& relativePath);
