// Fonts shipped with the program, usable without installing them.
// Call from the GUI thread, before the toolkit creates its first font
// (that is, before the first window): on GTK the font is registered with
// fontconfig, which the toolkit's font map reads when it is first built.
#pragma once

#include <string>

namespace voltrane {

// Makes the font file at `path` (TrueType/OpenType) available to this
// process by its family name. Once a path (after resolving links and "..")
// has been registered, later calls return true without registering it
// again. False when the file is missing or the toolkit refuses it; nothing
// is logged or shown in that case.
bool RegisterPrivateFont(const std::string& path);

// The toolkit has no way to withdraw a private font; the registrations
// end with the process. Safe to call at any time, any number of times;
// afterwards RegisterPrivateFont keeps remembering what it registered.
void UnregisterPrivateFonts();

}  // namespace voltrane
