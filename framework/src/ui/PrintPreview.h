// The print preview: one page of a view, drawn through the printing path on
// the printer's page, with Print and Close.
#pragma once

class CPrintInfo;
class CView;

namespace fw {
// Opens the preview window of the view's page; it closes itself.
void OpenPrintPreview(CView* view, CPrintInfo& info);
}  // namespace fw
