// The teletext viewer's application: teletext mode without arguments,
// subtitle mode with a positive page number as the first one.
#pragma once

#include "framework/App.h"
#include "framework/DocView.h"

class CTeletextApp : public CWinApp {
public:
    CTeletextApp();

    BOOL InitInstance() override;
    // Above 0 in subtitle mode: the page the view starts on.
    int Mode() const { return m_nMode; }

private:
    int m_nMode = 0;
};

// The document holds nothing: the pages come from the page folder.
class CPagoraDoc : public CDocument {
    DECLARE_DYNCREATE(CPagoraDoc)
};
