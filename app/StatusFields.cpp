/*
 * Sizes the status bar's four fields from the texts they usually show. FitStatusFields measures
 * each field's list from UsualStatusTexts in the bar's current font, and shrinks the font until
 * the sum fits or the smallest size is reached.
 */
#include "app/StatusFields.h"

#include <wx/dcclient.h>
#include <wx/statusbr.h>

#include <algorithm>

namespace
{
constexpr int kFields = 4;
// Room the bar keeps around a field's text: its border and the text's margins.
constexpr int kPadding = 12;
constexpr int kSmallestPoints = 6;

int Widest(wxStatusBar* bar, const wxArrayString& texts)
{
    wxClientDC dc(bar);
    dc.SetFont(bar->GetFont());
    int widest = 0;
    for (const wxString& text : texts)
        widest = std::max(widest, dc.GetTextExtent(text).GetWidth());
    return widest + kPadding;
}
} // namespace

wxArrayString UsualStatusTexts(int field)
{
    wxArrayString texts;
    switch (field)
    {
    // A message missing here is not measured, so it may be cut.
    case 0:
        for (const char* text :
             {"Hello", "Upload in progress...", "Download in progress...", "Success", "SOH error",
              "Ex error", "File error", "Data error", "No C", "EOT error", "End error", "ENQ error",
              "No selected file"})
            texts.Add(text);
        break;
    case 1:
        for (const char* text : {"Bootloader K, M, R series", "Bootloader QL series",
                                 "Data QL series", "E1", "E2", "E3", "E4", "None"})
            texts.Add(text);
        break;
    case 2:
        texts.Add("None");
        break;
    default:
        texts.Add("Select file");
        break;
    }
    return texts;
}

void FitStatusFields(wxStatusBar* bar, int width)
{
    int widths[kFields] = {};
    // Each pass measures afresh, as the widths depend on the font. If 10 points need 540 pixels of
    // 496, 9 points are tried next. At 6 points the loop ends even when the sum is too wide.
    for (;;)
    {
        int sum = 0;
        for (int field = 0; field < kFields; ++field)
            sum += widths[field] = Widest(bar, UsualStatusTexts(field));
        wxFont font = bar->GetFont();
        if (sum <= width || font.GetPointSize() <= kSmallestPoints)
            break;
        font.SetPointSize(font.GetPointSize() - 1);
        bar->SetFont(font);
    }
    widths[kFields - 1] = -1; // the rest, for the chosen file
    bar->SetFieldsCount(kFields, widths);
}
