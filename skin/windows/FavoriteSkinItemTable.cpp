/*
 * Ties the names of the channel list window's skin objects to the commands that the window
 * handles, as an array and its length. The rows differ only in name and command; the other fields
 * are the same throughout, with an enable mask of 0 and an empty caption. A further object takes
 * one more row, and the length follows by itself.
 */
#include "skin/windows/FavoriteSkinItemTable.h"

#include "lumarq/CommandIds.h"

// Name, command, enable mask, caption string id, caption, alignment, three
// unread ints, alternative name, corner ratio.
const CSkinItemInfo FavoriteSkinItemTable[] = {
    CSkinItemInfo("List_Close", ID_FAV_CLOSE, 0u, 0, "", 1, 0, 0, 0, "", 0.5),
    CSkinItemInfo("List_Down", ID_FAV_DOWN, 0u, 0, "", 1, 0, 0, 0, "", 0.5),
    CSkinItemInfo("List_Up", ID_FAV_UP, 0u, 0, "", 1, 0, 0, 0, "", 0.5),
    CSkinItemInfo("List_Scramble", ID_FAV_LIST_SCRAMBLE, 0u, 0, "", 1, 0, 0, 0, "", 0.5),
    CSkinItemInfo("List_FreeToAir", ID_FAV_LIST_FREE_TO_AIR, 0u, 0, "", 1, 0, 0, 0, "", 0.5),
    CSkinItemInfo("List_TV", ID_FAV_LIST_TV, 0u, 0, "", 1, 0, 0, 0, "", 0.5),
    CSkinItemInfo("List_Radio", ID_FAV_LIST_RADIO, 0u, 0, "", 1, 0, 0, 0, "", 0.5),
    CSkinItemInfo("List_DST", ID_FAV_LIST_SATELLITE, 0u, 0, "", 1, 0, 0, 0, "", 0.5),
    CSkinItemInfo("List_DCT", ID_FAV_LIST_CABLE, 0u, 0, "", 1, 0, 0, 0, "", 0.5),
    CSkinItemInfo("List_DTT", ID_FAV_LIST_TERRESTRIAL, 0u, 0, "", 1, 0, 0, 0, "", 0.5),
    CSkinItemInfo("List_SCT", ID_FAV_LIST_SCT, 0u, 0, "", 1, 0, 0, 0, "", 0.5),
    CSkinItemInfo("List_FSTR", ID_FAV_LIST_FSTR, 0u, 0, "", 1, 0, 0, 0, "", 0.5),
    CSkinItemInfo("List_Ascend", ID_FAV_ASCEND, 0u, 0, "", 1, 0, 0, 0, "", 0.5),
    CSkinItemInfo("List_Descend", ID_FAV_DESCEND, 0u, 0, "", 1, 0, 0, 0, "", 0.5),
    CSkinItemInfo("List_FM", ID_FAV_LIST_FM, 0u, 0, "", 1, 0, 0, 0, "", 0.5),
    CSkinItemInfo("List_Move", ID_FAV_LIST_MOVE, 0u, 0, "", 1, 0, 0, 0, "", 0.5),
    CSkinItemInfo("List_Move2", ID_FAV_LIST_MOVE2, 0u, 0, "", 1, 0, 0, 0, "", 0.5),
    CSkinItemInfo("List_View", ID_FAV_LIST_VIEW, 0u, 0, "", 1, 0, 0, 0, "", 0.5),
};

// Counted here because the header declares the array without a bound, so sizeof cannot be used
// elsewhere. The header must stay included: without its extern, a const would be local to this
// file.
const int FavoriteSkinItemTableSize = sizeof FavoriteSkinItemTable / sizeof FavoriteSkinItemTable[0];
