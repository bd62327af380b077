/*
 * Turns the controls of a property page into calls on the filter it is connected to. OnConnect
 * obtains two interface pointers, and ReleaseFilter gives them back on disconnect, on a new
 * connect and in the destructor. In between, OnReceiveMessage passes slider and button messages to
 * OnSeek and OnCommand, which check the pointers before calling through them. The slider handle is
 * looked up in WM_INITDIALOG and used by the later scroll messages.
 */
#include "filters/receive/ReceivePage.h"

#include <commctrl.h>

#include <new>

#include "filters/receive/ReceiveResource.h"

namespace {

constexpr int kPathLength = 256;

}  // namespace

CUnknown* CReceivePage::CreateInstance(LPUNKNOWN outer, HRESULT* phr) {
    auto* page = new (std::nothrow) CReceivePage(outer);
    if (!page && phr)
        *phr = E_OUTOFMEMORY;
    return page;
}

CReceivePage::CReceivePage(LPUNKNOWN outer)
    : CBasePropertyPage(TEXT("Receive property page"), outer, IDD_RECEIVE_PAGE, IDS_RECEIVE_PAGE_TITLE) {
    // The dialog holds a trackbar.
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);
}

CReceivePage::~CReceivePage() { ReleaseFilter(); }

void CReceivePage::ReleaseFilter() {
    if (m_graph)
        m_graph->Release();
    if (m_playback)
        m_playback->Release();
    // Null pointers make a second call harmless, as when the destructor runs after OnDisconnect
    // has released both.
    m_graph = nullptr;
    m_playback = nullptr;
}

HRESULT CReceivePage::OnConnect(IUnknown* object) {
    ReleaseFilter();
    if (FAILED(object->QueryInterface(IID_IReceiveGraph, reinterpret_cast<void**>(&m_graph))) ||
        FAILED(object->QueryInterface(IID_IReceivePlayback, reinterpret_cast<void**>(&m_playback)))) {
        // The first query may have succeeded when the second fails, so its reference is given back
        // and the page is never half connected.
        ReleaseFilter();
        return E_NOINTERFACE;
    }
    return S_OK;
}

HRESULT CReceivePage::OnDisconnect() {
    if (!m_graph || !m_playback)
        return E_UNEXPECTED;
    ReleaseFilter();
    return S_OK;
}

// Releasing the slider seeks to that share of the file.
void CReceivePage::OnSeek(WPARAM wParam) {
    SendMessageA(m_slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    if (LOWORD(wParam) != TB_ENDTRACK || !m_playback)
        return;
    const LONGLONG percent = SendMessageA(m_slider, TBM_GETPOS, 0, 0);
    LONGLONG length = 0;
    m_playback->GetLength(&length);
    // Dividing first drops the remainder: a length of 1050 at 50 percent gives 10 * 50 = 500, and
    // a length below 100 gives 0.
    m_playback->SetPosition(length / 100 * percent);
}

void CReceivePage::OnCommand(HWND hwnd, int id) {
    if (!m_graph || !m_playback)
        return;
    switch (id) {
    case IDC_LOAD: {
        char path[kPathLength + 1] = {};
        // The size counts the terminator, so up to 256 characters fit and longer text is cut.
        GetDlgItemTextA(hwnd, IDC_FILE_PATH, path, sizeof path);
        if (FAILED(m_playback->LoadFile(path)))
            MessageBoxA(hwnd, "Fail", nullptr, MB_OK);
        break;
    }
    case IDC_START_FORWARD:
        m_playback->StartFastForward();
        break;
    case IDC_STOP_FORWARD:
        m_playback->StopFastForward(0);
        break;
    case IDC_OUTPUT_VIDEO:
        m_graph->SetStreamType(1);
        break;
    case IDC_OUTPUT_AUDIO:
        m_graph->SetStreamType(0);
        break;
    default:
        break;
    }
}

INT_PTR CReceivePage::OnReceiveMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        m_slider = GetDlgItem(hwnd, IDC_SEEK_SLIDER);
        SendMessageA(m_slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
        return TRUE;
    case WM_HSCROLL:
        OnSeek(wParam);
        return TRUE;
    case WM_COMMAND:
        OnCommand(hwnd, LOWORD(wParam));
        return TRUE;
    case WM_DESTROY:
        return 1;
    default:
        return CBasePropertyPage::OnReceiveMessage(hwnd, message, wParam, lParam);
    }
}
