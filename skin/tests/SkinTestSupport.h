// Shared by the skin window tests: the application, a fake main frame, a skin
// folder of pictures written by the test, and the message-box stand-in.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Ui.h"
#include "skin/SkinFrame.h"
#include "skin/SkinMaths.h"
#include "testsupport/TempFolder.h"

void InitSkinTestApp();

// The thread's main window during a test: counts what the skin sends it.
class FakeFrame : public CWnd, public ISkinFrame {
public:
    FakeFrame();
    ~FakeFrame() override;

    void HandleChannelKey(UINT key) override { keys.push_back(key); }
    HACCEL GetAcceleratorTable() const override { return nullptr; }
    BOOL IsParentalPasswordSet() const override { return passwordSet; }
    void NoteSortColumn(int column) override { sortColumns.push_back(column); }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    std::vector<UINT> keys;
    std::vector<int> sortColumns;
    std::vector<UINT> commands;
    // Private messages (0x0400 and above) as they arrived.
    std::vector<MSG> messages;
    BOOL passwordSet = FALSE;
};

// Pictures and descriptions written into a temporary skin folder, which
// becomes SkinFolderPath.
class SkinFolderFixture {
public:
    SkinFolderFixture();
    ~SkinFolderFixture();
    // A 24-bit BMP of the pixels.
    void WritePicture(const std::string& name, const SkinPixels& pixels) const;
    void WriteBytes(const std::string& file, const std::string& bytes) const;
    void WriteText(const std::string& file, const std::string& text) const;
    std::string Path(const std::string& file) const;

private:
    lumarq::test::TempFolder folder_;
};

SkinPixels SolidPixels(int w, int h, uint32_t colour);
void PaintPixels(SkinPixels& p, int x0, int y0, int x1, int y1, uint32_t colour);
// The BMP file bytes of 24-bit pixels.
std::string BmpBytes(const SkinPixels& pixels, int bitsPerPixel = 24);

// Dispatches what is waiting in this thread's queue.
void PumpMessages();
// The private messages (message number) the frame has seen.
size_t CountMessages(const FakeFrame& frame, UINT message);

// Answers message boxes instead of a person and keeps their texts.
class MessageBoxAnswers {
public:
    MessageBoxAnswers();
    ~MessageBoxAnswers();
    std::vector<std::string> texts;

private:
    static int Answer(HWND owner, const char* text, const char* caption, UINT type);
    fw::MessageBoxHandler previous_;
};
