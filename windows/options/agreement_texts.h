// The page texts of the licence and privacy dialogs, page 0 first.
// Constants; any thread.
#pragma once

#include <wx/string.h>

#include <vector>

namespace voltrane {

// Four pages: the heading and preamble with clauses 1-3, then 4-8, 9-14
// and 15-19 (the last page leaves room for the consent choice).
const std::vector<wxString>& LicensePageTexts();
// Five pages: sections 1, 2 and 3 of the policy, then the consent to the
// world rankings and the consent to technical support (the last two leave
// room for the consent choice).
const std::vector<wxString>& PrivacyPageTexts();

}  // namespace voltrane
