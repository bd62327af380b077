// The teletext viewer's view: polls the page folder every 100 ms, keeps the
// sub-page table and the frame's page boxes in step, draws the page scaled
// into the window (and in subtitle mode hands each new picture to the main
// program), and carries out the page, save, replay and export commands.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/DocView.h"
#include "framework/Sync.h"
#include "teletext/PageNavigation.h"
#include "teletext/TeletextPage.h"
#include "teletext/TeletextRenderer.h"
#include "teletext/TtxCollection.h"
#include "teletext/ViewerLayout.h"

class CComboBox;

// One request flag with its own lock: set, or taken and cleared, under it.
class CRequestFlag {
public:
    void Raise() { Set(1); }
    void Set(int value) {
        CSingleLock lock(&m_lock, TRUE);
        m_value = value;
    }
    int Get() {
        CSingleLock lock(&m_lock, TRUE);
        return m_value;
    }
    int Take() {
        CSingleLock lock(&m_lock, TRUE);
        const int value = m_value;
        m_value = 0;
        return value;
    }

private:
    CCriticalSection m_lock;
    int m_value = 0;
};

class CPagoraView : public CView {
    DECLARE_DYNCREATE(CPagoraView)
public:
    CPagoraView();
    ~CPagoraView() override;

    // Accepted for pages 100 to 899 and sub-pages 0 to 99.
    void GoToPage(int page, int subPage);
    // Stops the timer and closes the shared memory; the last page stays.
    void StopUpdates();
    // Empties the table and the boxes and goes back to page 100.
    void ResetPages();

    const teletext::CSubPageTable& SubPages() const { return m_subPages; }
    int CurrentPage() const { return m_currentPage; }
    int CurrentSubPage() const { return m_currentSubPage; }
    int& TypedPage() { return m_typedPage; }
    bool IsSubtitleMode() const { return m_subtitleMode; }
    const std::string& ProgramFolder() const { return m_programFolder; }
    // "TeleText\\Data\\" or "Subtitle\\Data\\" under the program folder.
    std::string DataFolder() const;
    std::string PagePath(int page, int subPage) const;
    teletext::CTeletextPage* Page() { return m_page.get(); }
    CRequestFlag& NavigateFlag() { return m_navigate; }
    // The Find dialog writes the current page through these.
    void SetCurrent(int page, int subPage) {
        m_currentPage = page;
        m_currentSubPage = subPage;
    }

    void OnDraw(CDC* dc) override;
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnContextMenu(CWnd* window, CPoint point);
    afx_msg void OnGoto();
    afx_msg void OnNext();
    afx_msg void OnPrevious();
    afx_msg void OnHold();
    afx_msg void OnUpdateHold(CCmdUI* state);
    afx_msg void OnFlash();
    afx_msg void OnUpdateFlash(CCmdUI* state);
    afx_msg void OnFind();
    afx_msg void OnSaveSubPage();
    afx_msg void OnSavePage();
    afx_msg void OnSaveMagazine();
    afx_msg void OnUpdateNotInReplay(CCmdUI* state);
    afx_msg void OnOpen();
    afx_msg void OnSaveBitmap();
    afx_msg void OnFullScreen();

private:
    void Tick();
    bool Rescan();
    void ShowChosenPairInBoxes();
    void DrawFull();
    void DrawDirect(int first, int end, int flashOnly);
    void WriteSubtitleImage(HDC memory, HBITMAP bitmap);
    bool WriteBitmapFile(HDC memory, HBITMAP bitmap, const std::string& path);
    void SaveCollection(int kind);
    void LoadReplayRecord();
    void ChooseAfterMove(teletext::PageChoice choice);
    int LinkAt(CPoint point) const;
    CComboBox* PageBox() const;
    CComboBox* SubPageBox() const;
    HWND MainProgramWindow() const;

    std::string m_programFolder;
    bool m_subtitleMode = false;
    std::vector<uint32_t> m_fontPixels;
    std::unique_ptr<teletext::CTeletextRenderer> m_renderer;
    std::unique_ptr<teletext::CTeletextPage> m_page;
    teletext::CSubPageTable m_subPages;
    int m_currentPage = 100;
    int m_currentSubPage = 0;
    int m_shownPage = 0;
    int m_shownSubPage = 0;
    int m_typedPage = 0;
    bool m_firstSubPageTaken = false;
    int m_tickCounter = 0;
    CRequestFlag m_hold;
    CRequestFlag m_repaint;
    CRequestFlag m_navigate;
    CRequestFlag m_replay;
    // What the last rescan chose to draw directly.
    int m_drawFirst = 0;
    int m_drawEnd = 0;
    int m_drawFlashOnly = 0;
    bool m_drawPending = false;
    bool m_replayMode = false;
    std::string m_replayPath;
    int m_replayCount = 0;
    int m_replayIndex = 0;
    bool m_saveBitmapPending = false;
    std::string m_bitmapPath;
    HANDLE m_sharedMemory = nullptr;
    uint8_t* m_sharedView = nullptr;
    std::vector<uint8_t> m_lastSubtitleImage;
    UINT_PTR m_timer = 0;
    bool m_stopping = false;
    HCURSOR m_handCursor = nullptr;

    DECLARE_MESSAGE_MAP()
};
