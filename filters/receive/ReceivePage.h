// "Marbrel Receive PropertyPage": a test panel of the receive filter that
// loads a file, seeks with a slider, starts and stops fast forward and
// switches the output between program stream and MPEG audio.
#pragma once

#include <windows.h>

#include "dshow/PropertyPage.h"
#include "lumarq/ReceiveInterfaces.h"

inline constexpr CLSID CLSID_ReceivePage = {
    0x1DEA52E0, 0xF092, 0x46D6, {0x9D, 0x6C, 0x14, 0xD9, 0x8C, 0xD6, 0xB5, 0xC2}};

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
