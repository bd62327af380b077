/*
 * Casts the main window to each interface at run time, so a window without that interface gives
 * null.
 */
#include "skin/SkinFrame.h"

#include "framework/Ui.h"

ISkinFrame* GetSkinFrame() { return dynamic_cast<ISkinFrame*>(AfxGetMainWnd()); }

IChannelListFrame* GetChannelListFrame() { return dynamic_cast<IChannelListFrame*>(AfxGetMainWnd()); }
IPanelFrame* GetPanelFrame() { return dynamic_cast<IPanelFrame*>(AfxGetMainWnd()); }
