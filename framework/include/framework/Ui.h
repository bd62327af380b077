// The window half of the class library.
#pragma once

#include "framework/App.h"
#include "framework/CommonDialogs.h"
#include "framework/Controls.h"
#include "framework/Dialog.h"
#include "framework/FlatScrollBar.h"
#include "framework/DocView.h"
#include "framework/Frame.h"
#include "framework/Gdi.h"
#include "framework/Geometry.h"
#include "framework/ImageList.h"
#include "framework/Menu.h"
#include "framework/MessageMap.h"
#include "framework/PropertySheet.h"
#include "framework/Sync.h"
#include "framework/ToolBar.h"
#include "framework/Window.h"
