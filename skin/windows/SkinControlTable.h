// The control panel's skin item table: every skin object the panel knows,
// with its command identifier and enable-state mask. Built at start-up.
#pragma once

#include "skin/SkinObject.h"

extern const CSkinItemInfo SkinControlTable[];
extern const int SkinControlTableSize;
