// "Marbrel Receive PropertyPage": a test panel of the receive filter that
// loads a file, seeks with a slider, starts and stops fast forward and
// switches the output between program stream and MPEG audio.
#pragma once

#include <windows.h>

#include "dshow/PropertyPage.h"
#include "lumarq/ReceiveInterfaces.h"

class CReceivePage : public CBasePropertyPage {
public:
    static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* phr);
    explicit CReceivePage(LPUNKNOWN outer);
    ~CReceivePage() override;

protected:
    HRESULT OnConnect(IUnknown* object) override;
    HRESULT OnDisconnect() override;
    INT_PTR OnReceiveMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnSeek(WPARAM wParam);
    void OnCommand(HWND hwnd, int id);
    void ReleaseFilter();

    IReceiveGraph* m_graph = nullptr;
    IReceivePlayback* m_playback = nullptr;
    HWND m_slider = nullptr;
};
