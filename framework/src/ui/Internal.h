// Shared pieces of the window half that are not part of its interface.
#pragma once

#include <windows.h>

#include <unordered_map>

class CWnd;
struct CmdHandlerProbe;

namespace fw {

// Wrapper objects that FromHandle makes for handles nobody here owns. They
// live until the thread's next idle time (or its end); release gives the
// handle back before the wrapper is deleted, so the handle survives.
template <class Handle, class Object, void (*Release)(Object*)>
class TemporaryMap {
public:
    TemporaryMap() = default;
    TemporaryMap(const TemporaryMap&) = delete;
    TemporaryMap& operator=(const TemporaryMap&) = delete;
    ~TemporaryMap() { Clear(); }

    template <class Make>
    Object* Get(Handle handle, Make make) {
        auto found = objects_.find(handle);
        if (found != objects_.end())
            return found->second;
        Object* object = make();
        objects_.emplace(handle, object);
        return object;
    }

    void Clear() {
        for (auto& entry : objects_) {
            Release(entry.second);
            delete entry.second;
        }
        objects_.clear();
    }

private:
    std::unordered_map<Handle, Object*> objects_;
};

void DeleteTemporaryGdiObjects();
void DeleteTemporaryMenus();

// The message being handled on this thread, for Default().
struct CurrentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
const CurrentMessage& GetCurrentMessage();

// While alive, the next window this thread creates is attached to the object
// (and routed through AfxWndProc) from its very first message.
class CreationHook {
public:
    explicit CreationHook(CWnd* window);
    ~CreationHook();
    CreationHook(const CreationHook&) = delete;
    CreationHook& operator=(const CreationHook&) = delete;
};

// The top-level window to own a modal dialog or sheet: the given parent's top
// level window, else the main window.
HWND ModalOwner(CWnd* parent);
// Disables the owner while a modal run goes on; enables it again and gives it
// back the activation when done.
class ModalOwnerLock {
public:
    explicit ModalOwnerLock(HWND owner);
    ~ModalOwnerLock();
    void Release();
    ModalOwnerLock(const ModalOwnerLock&) = delete;
    ModalOwnerLock& operator=(const ModalOwnerLock&) = delete;

private:
    HWND owner_;
    bool disabled_ = false;
};

// Makes sure the common controls' window classes are registered.
void EnsureCommonControls();

// Asks the window for the tool under a mouse message and relays the message
// to the thread's tooltip control.
void FilterToolTipMessage(CWnd* window, MSG* msg);
// Drops the current tool when it belongs to this window.
void ForgetToolTips(HWND window);

// The rest of a dialog's or sheet's command route, after its own handlers: a
// command or command-state query of a command identifier (not a control's
// identifier, nor one of the system commands' range) goes on to the owner's
// route, then to the thread's.
BOOL RouteCommandToOwner(CWnd* window, UINT id, int code, void* extra, CmdHandlerProbe* probe);

}  // namespace fw
