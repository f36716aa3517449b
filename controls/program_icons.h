// The program's icon ("vant_icon") in every size the pictures offer, for
// the main frame and every secondary window. Missing sizes are skipped
// silently. Interface thread only.
#pragma once

#include <wx/iconbndl.h>

namespace voltrane {
class LanguageResources;
}

wxIconBundle ProgramIcons(const voltrane::LanguageResources& resources);
