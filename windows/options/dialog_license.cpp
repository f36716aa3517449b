/*
 * Supplies the licence's texts, captions and control positions to AgreementDialog, which does all
 * the work.
 */
#include "windows/options/dialog_license.h"

#include "windows/options/agreement_texts.h"

// The 3 is the index of the last of the four pages, the one that leaves room for the choice.
DialogLicense::DialogLicense(wxWindow* parent, wxWindowID id, const voltrane::LanguageResources* resources,
                             const wxPoint& pos, const wxSize& size, long style)
    : AgreementDialog(parent, id, resources, pos, size, style,
                      Layout{"Voltrane DialogLicense Agreement", "d_license", voltrane::LicensePageTexts(), 3,
                             "I agree to the terms of the agreement.", wxPoint(80, 297), wxPoint(385, 300),
                             wxPoint(410, 300), wxPoint(445, 300), wxPoint(470, 300)}) {}

DialogLicense::~DialogLicense() = default;
