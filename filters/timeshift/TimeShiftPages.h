// The three property pages of the time-shift filter. Each talks to the
// filter only through its private interface.
#pragma once

#include "dshow/PropertyPage.h"
#include "lumarq/TimeShiftInterfaces.h"

// A page over one interface of the connected object.
template <typename Interface>
class CInterfacePage : public CBasePropertyPage {
public:
    CInterfacePage(LPCTSTR name, LPUNKNOWN outer, int dialogId, int titleId)
        : CBasePropertyPage(name, outer, dialogId, titleId) {}
    ~CInterfacePage() override {
        if (m_control)
            m_control->Release();
    }

protected:
    HRESULT OnConnect(IUnknown* object) override {
        if (m_control)
            m_control->Release();
        m_control = nullptr;
        return object->QueryInterface(__uuidof(Interface), reinterpret_cast<void**>(&m_control));
    }
    HRESULT OnDisconnect() override {
        if (!m_control)
            return E_UNEXPECTED;
        m_control->Release();
        m_control = nullptr;
        return S_OK;
    }

    Interface* m_control = nullptr;
};

// Status: a live view of the ring, back to live, fast forward and backward,
// and a slider to seek.
class CTimeShiftStatusPage : public CInterfacePage<ITimeShiftControl> {
public:
    explicit CTimeShiftStatusPage(LPUNKNOWN outer);
    static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* phr);

protected:
    INT_PTR OnReceiveMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Refresh();
    void PushUntilItEnds(bool forward);

    HWND m_slider = nullptr;
    HWND m_progress = nullptr;
    LONGLONG m_bufferSize = 0;
};

// Setting: the buffer size and the folder of the part files.
class CTimeShiftSettingPage : public CInterfacePage<ITimeShiftControl> {
public:
    explicit CTimeShiftSettingPage(LPUNKNOWN outer);
    static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* phr);

protected:
    INT_PTR OnReceiveMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FillDrives(const char* path);
    void ApplySettings();
};

// Burn: starts and stops a DVD burn.
class CDvdBurnPage : public CInterfacePage<IDvdBurnControl> {
public:
    explicit CDvdBurnPage(LPUNKNOWN outer);
    static CUnknown* CreateInstance(LPUNKNOWN outer, HRESULT* phr);

protected:
    INT_PTR OnReceiveMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
};
