/*
 * Gives skin window tests an initialised application, a main window that records its traffic,
 * pictures built in memory and message boxes that answer themselves. A picture starts as a
 * SkinPixels grid, becomes BMP bytes in BmpBytes and is written to the temporary folder that
 * SkinFolderPath names while the fixture lives. Posted messages wait in the thread's queue, so a
 * test calls PumpMessages before it looks at what FakeFrame recorded. The application object,
 * g_answers and SkinFolderPath are shared by the whole process, so one fixture's lifetime must not
 * overlap another's.
 */
#include "SkinTestSupport.h"

#include <fstream>

#include "skin/SkinFolder.h"

namespace {

class SkinTestApp : public CWinApp {
public:
    SkinTestApp() : CWinApp("Skin Tests") {}
};

SkinTestApp g_app;
MessageBoxAnswers* g_answers = nullptr;

// Low byte first, the order BMP fields use: 0x0B13 is stored as 13 0B.
void Put16(std::string& s, unsigned v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, unsigned v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

}  // namespace

void InitSkinTestApp() {
    // The static initialisers run on the first call alone, so each FakeFrame can call this again
    // at no cost.
    static bool initialized = AfxWinInit(::GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_SHOW);
    (void)initialized;
    static bool controls = [] {
        INITCOMMONCONTROLSEX init = {sizeof init, ICC_WIN95_CLASSES};
        return ::InitCommonControlsEx(&init) != FALSE;
    }();
    (void)controls;
}

FakeFrame::FakeFrame() {
    InitSkinTestApp();
    const char* windowClass = AfxRegisterWndClass(0);
    CreateEx(0, windowClass, "Fake frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr);
    g_app.m_pMainWnd = this;
}

FakeFrame::~FakeFrame() {
    // The pointer is cleared just when it still names this frame; a frame created later keeps its
    // place.
    if (g_app.m_pMainWnd == this)
        g_app.m_pMainWnd = nullptr;
    // Destroyed here rather than in the base destructor, so the closing messages still reach this
    // class while its vectors exist.
    if (m_hWnd)
        DestroyWindow();
}

BOOL FakeFrame::OnCommand(WPARAM wParam, LPARAM) {
    commands.push_back(LOWORD(wParam));
    return TRUE;
}

LRESULT FakeFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_USER) {
        MSG msg = {};
            msg.hwnd = m_hWnd;
            msg.message = message;
            msg.wParam = wParam;
            msg.lParam = lParam;
        messages.push_back(msg);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

SkinFolderFixture::SkinFolderFixture() : folder_("lumarq_skin_") {
    // The path ends in a backslash so that a file name can be appended directly.
    SkinFolderPath = CString(folder_.Path().c_str()) + "\\";
}

SkinFolderFixture::~SkinFolderFixture() { SkinFolderPath = ""; }

std::string SkinFolderFixture::Path(const std::string& file) const { return folder_.File(file); }

void SkinFolderFixture::WriteBytes(const std::string& file, const std::string& bytes) const {
    // Binary mode keeps each 0x0A byte as it is; text mode would insert 0x0D before it and shift
    // the picture data.
    std::ofstream out(Path(file), std::ios::binary);
    out << bytes;
}

void SkinFolderFixture::WriteText(const std::string& file, const std::string& text) const { WriteBytes(file, text); }

void SkinFolderFixture::WritePicture(const std::string& name, const SkinPixels& pixels) const {
    WriteBytes(name + ".bmp", BmpBytes(pixels));
}

std::string BmpBytes(const SkinPixels& p, int bits) {
    // BMP rows are padded to four bytes: 30 pixels at 24 bits need 90 bytes and take (720 + 31) /
    // 32 * 4 = 92.
    const int rowBytes = ((p.width * bits + 31) / 32) * 4;
    const unsigned paletteSize = bits <= 8 ? (1u << bits) * 4 : 0;
    // File header, info header and palette come before the pixels: 54 bytes at 24 bits, 62 at 1
    // bit, 1078 at 8 bits.
    const unsigned dataOffset = 14 + 40 + paletteSize;
    std::string s;
    s += "BM";
    Put32(s, dataOffset + unsigned(rowBytes) * p.height);
    Put32(s, 0);
    Put32(s, dataOffset);
    Put32(s, 40);
    Put32(s, unsigned(p.width));
    Put32(s, unsigned(p.height));
    Put16(s, 1);
    Put16(s, unsigned(bits));
    Put32(s, 0);
    Put32(s, unsigned(rowBytes) * p.height);
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, 0);
    Put32(s, 0);
    for (unsigned i = 0; i < paletteSize / 4; ++i) {
        const unsigned grey = bits == 1 ? i * 255 : i;
        Put32(s, grey | (grey << 8) | (grey << 16));
    }
    // The positive height in the header means bottom-up storage, so the last row goes out first.
    for (int y = p.height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < p.width; ++x) {
            const uint32_t c = p.colours[size_t(y) * p.width + x];
            // Colours hold red in the low byte, so 0xFF0000 is blue, while the file wants blue
            // first.
            const char r = char(c & 0xFF), g = char((c >> 8) & 0xFF), b = char((c >> 16) & 0xFF);
            if (bits == 24) {
                row += b;
                row += g;
                row += r;
            } else if (bits == 32) {
                row += b;
                row += g;
                row += r;
                row += '\0';
            } else if (bits == 8) {
                // The green byte serves as the index into the grey palette, which is exact for
                // colours whose three channels are equal.
                row += g;
            } else if (bits == 1) {
                // Eight pixels share a byte, leftmost in the highest bit: x = 10 starts from the
                // second byte and sets 0x20.
                if (x % 8 == 0)
                    row += '\0';
                if (c)
                    row.back() = char(row.back() | (0x80 >> (x % 8)));
            }
        }
        row.resize(size_t(rowBytes), '\0');
        s += row;
    }
    return s;
}

SkinPixels SolidPixels(int w, int h, uint32_t colour) {
    SkinPixels p;
    p.width = w;
    p.height = h;
    p.colours.assign(size_t(w) * h, colour);
    return p;
}

void PaintPixels(SkinPixels& p, int x0, int y0, int x1, int y1, uint32_t colour) {
    // x1 and y1 are excluded, and nothing is clipped, so the rectangle must lie inside the
    // picture.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            p.colours[size_t(y) * p.width + x] = colour;
}

void PumpMessages() {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A quit message is taken out and dropped, so it cannot end this loop or a later one.
        if (msg.message == WM_QUIT)
            continue;
        const HWND root = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        // The window tree gets the message first, from the top-level window; what it does not
        // consume is dispatched normally, as are messages without a window.
        if (!root || !fw::WalkPreTranslateTree(root, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
}

size_t CountMessages(const FakeFrame& frame, UINT message) {
    size_t count = 0;
    for (const MSG& msg : frame.messages)
        count += msg.message == message;
    return count;
}

MessageBoxAnswers::MessageBoxAnswers() : previous_(fw::SetMessageBoxHandler(Answer)) { g_answers = this; }

MessageBoxAnswers::~MessageBoxAnswers() {
    fw::SetMessageBoxHandler(previous_);
    g_answers = nullptr;
}

int MessageBoxAnswers::Answer(HWND, const char* text, const char*, UINT) {
    if (g_answers)
        g_answers->texts.push_back(text ? text : "");
    return IDOK;
}
