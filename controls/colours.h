// The program's colours (core/app_constants.h) as the toolkit's colours.
#pragma once

#include <wx/colour.h>

#include "core/app_constants.h"

inline wxColour ToColour(const voltrane::Rgb& c) { return wxColour(c.r, c.g, c.b, c.a); }
