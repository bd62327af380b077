// Everything of the DirectShow base layer.
#pragma once

#include "dshow/Allocator.h"
#include "dshow/Enum.h"
#include "dshow/Filter.h"
#include "dshow/MediaType.h"
#include "dshow/Pin.h"
#include "dshow/PropertyPage.h"
#include "dshow/PullPin.h"
#include "dshow/Server.h"
#include "dshow/Source.h"
#include "dshow/Sync.h"
#include "dshow/Thread.h"
#include "dshow/Unknown.h"
