// The channel list window's skin item table: the 18 objects it binds by
// name, each with its command identifier. Tooltips are the string resources
// of those commands (skin/windows/FavoriteList.rc). Built at start-up.
#pragma once

#include "skin/SkinObject.h"

extern const CSkinItemInfo FavoriteSkinItemTable[];
extern const int FavoriteSkinItemTableSize;
