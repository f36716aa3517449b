// Which texts of the status line report a failure: an operation that went
// wrong, a request refused or aborted. Such a text stays on the line when
// the device goes away, until another text replaces it; progress, success
// and device warnings do not. Pure; no windows.
#pragma once

#include <string>

bool IsFailureText(const std::string& text);

// A text that says what is going on ("Saving...", "Uploading... (...)"):
// the worker repeats it while the work runs. Any other text is an outcome,
// and an outcome that comes again is shown again.
bool IsProgressText(const std::string& text);
