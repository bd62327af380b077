// The shared records are pinned by static assertions in their headers; this
// program compiles them all together and checks the COM interfaces: each
// identifier against its written form, and each method against the vtable
// slot the other side of the interface uses.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "lumarq/ChannelRecord.h"
#include "lumarq/CommandIds.h"
#include "lumarq/DecoderInterfaces.h"
#include "lumarq/DeviceDescriptor.h"
#include "lumarq/DriverRequest.h"
#include "lumarq/DriverSetupLibrary.h"
#include "lumarq/EpgEvent.h"
#include "lumarq/ReceiveInterfaces.h"
#include "lumarq/SetupDeviceClasses.h"
#include "lumarq/SourceFilterInterfaces.h"
#include "lumarq/SplitterInterfaces.h"
#include "lumarq/TeletextPageFile.h"
#include "lumarq/TimeShiftInterfaces.h"
#include "lumarq/TransponderRecord.h"
#include "lumarq/WindowMessages.h"

namespace {

// The vtable slot of a virtual method. GCC represents a pointer to a virtual
// member function as 1 + the byte offset of its vtable entry.
template <typename Method>
int SlotOf(Method method) {
    // GCC's pointer to a member function is two words: the function or vtable word, then an
    // adjustment of the object pointer. A compiler with another layout stops here at build time
    // instead of giving wrong slots.
    static_assert(sizeof(Method) == 2 * sizeof(void*));
    uintptr_t representation[2];
    // The language has no cast from a member pointer to an integer, so the bytes are copied. Only
    // the first word is used afterwards.
    std::memcpy(representation, &method, sizeof representation);
    // The added 1 makes the word odd for a virtual method, while a non-virtual one would put its
    // code address here. EXPECT is used because the ASSERT macros return without a value and so do
    // not compile in a function that returns int.
    EXPECT_EQ(representation[0] % 2, 1u) << "not a virtual method";
    // With 4-byte pointers slot 3 lies at byte offset 12 and is stored as 13, so (13 - 1) / 4 = 3.
    // With 8-byte pointers it is stored as 25, and (25 - 1) / 8 = 3 again, so the same expected
    // slots serve both builds.
    return static_cast<int>((representation[0] - 1) / sizeof(void*));
}

// Turns the registry form, braces included, into a GUID. A malformed text is reported with the
// text itself, and the test goes on with whatever the guid then holds, so a typing error in a
// table row shows up as a failure of its own.
GUID Parse(const wchar_t* text) {
    GUID guid{};
    EXPECT_EQ(IIDFromString(text, &guid), S_OK) << text;
    return guid;
}

}  // namespace

// Slots as the filters' side gives them (first method after IUnknown = 3).
#define EXPECT_SLOT(Interface, Method, slot) \
    EXPECT_EQ(SlotOf(&Interface::Method), slot) << #Interface "::" #Method
// Methods as the viewer's side numbers them (first after IUnknown = 1).
#define EXPECT_METHOD(Interface, Method, number) \
    EXPECT_EQ(SlotOf(&Interface::Method), (number) + 2) << #Interface "::" #Method

// Names all eighteen time-shift methods and all nineteen burn methods, so swapping two
// declarations fails on both names, and inserting one fails on each name after it. Only positions
// are compared: a changed parameter list passes here, although it would break callers just as
// badly.
TEST(SharedContractsTest, TimeShiftInterfacesKeepTheirSlots) {
    // Release is the last of the three IUnknown methods, in slots 0 to 2. Finding it at 2 confirms
    // the base that the numbering from 3 rests on.
    EXPECT_SLOT(ITimeShiftControl, Release, 2);
    EXPECT_SLOT(ITimeShiftControl, SetPath, 3);
    EXPECT_SLOT(ITimeShiftControl, GetPath, 4);
    EXPECT_SLOT(ITimeShiftControl, GetFreeSpace, 5);
    EXPECT_SLOT(ITimeShiftControl, SetPosition, 6);
    EXPECT_SLOT(ITimeShiftControl, GetPlayPosition, 7);
    EXPECT_SLOT(ITimeShiftControl, GetAvailableLength, 8);
    EXPECT_SLOT(ITimeShiftControl, GetBufferSize, 9);
    EXPECT_SLOT(ITimeShiftControl, SetBufferSize, 10);
    EXPECT_SLOT(ITimeShiftControl, GetState, 11);
    EXPECT_SLOT(ITimeShiftControl, Rerender, 12);
    EXPECT_SLOT(ITimeShiftControl, StartPushForward, 13);
    EXPECT_SLOT(ITimeShiftControl, SetForward, 14);
    EXPECT_SLOT(ITimeShiftControl, StartPushBackward, 15);
    EXPECT_SLOT(ITimeShiftControl, SetBackward, 16);
    EXPECT_SLOT(ITimeShiftControl, EndPushForward, 17);
    EXPECT_SLOT(ITimeShiftControl, EndPushBackward, 18);
    EXPECT_SLOT(ITimeShiftControl, IsPushing, 19);
    EXPECT_SLOT(ITimeShiftControl, SetRenderFlag, 20);
    // The same slots in the viewer's numbering, where the macro adds 2: SetPath is method 1 and
    // slot 3, Rerender is method 10 and slot 12. These samples tie the two ways of counting
    // together, so a number from either side can be converted with confidence.
    EXPECT_METHOD(ITimeShiftControl, SetPath, 1);
    EXPECT_METHOD(ITimeShiftControl, GetPath, 2);
    EXPECT_METHOD(ITimeShiftControl, GetFreeSpace, 3);
    EXPECT_METHOD(ITimeShiftControl, Rerender, 10);
    EXPECT_METHOD(ITimeShiftControl, IsPushing, 17);
    EXPECT_METHOD(ITimeShiftControl, SetRenderFlag, 18);

    // Reserved has to stay declared even if nobody calls it, because it holds slot 3; without it
    // SetNotifyWindow and everything after it would move down by one.
    EXPECT_SLOT(IDvdBurnControl, Reserved, 3);
    EXPECT_SLOT(IDvdBurnControl, SetNotifyWindow, 4);
    EXPECT_SLOT(IDvdBurnControl, StartBurn, 5);
    EXPECT_SLOT(IDvdBurnControl, StopBurn, 6);
    EXPECT_SLOT(IDvdBurnControl, IsDeviceEnabled, 7);
    EXPECT_SLOT(IDvdBurnControl, IsBurning, 8);
    EXPECT_SLOT(IDvdBurnControl, SetVolumeTitle, 9);
    EXPECT_SLOT(IDvdBurnControl, SetRecordType, 10);
    EXPECT_SLOT(IDvdBurnControl, GetDiscStatus, 11);
    EXPECT_SLOT(IDvdBurnControl, GetCurDevice, 12);
    EXPECT_SLOT(IDvdBurnControl, SetCurDevice, 13);
    EXPECT_SLOT(IDvdBurnControl, ResetMuxer, 14);
    EXPECT_SLOT(IDvdBurnControl, GetDeviceName, 15);
    EXPECT_SLOT(IDvdBurnControl, GetDeviceCnt, 16);
    EXPECT_SLOT(IDvdBurnControl, GetBurnedBytes, 17);
    EXPECT_SLOT(IDvdBurnControl, FinalizeDisc, 18);
    EXPECT_SLOT(IDvdBurnControl, GetDiscCapacity, 19);
    EXPECT_SLOT(IDvdBurnControl, EndBurn, 20);
    EXPECT_SLOT(IDvdBurnControl, FinalizeMedia, 21);
    // Method 2 is slot 4 and method 4 is slot 6, in agreement with the slot list above.
    EXPECT_METHOD(IDvdBurnControl, SetNotifyWindow, 2);
    EXPECT_METHOD(IDvdBurnControl, StopBurn, 4);
}

// Checks the three receive interfaces completely from slot 3 up to the last method named for each,
// then repeats a few methods in the viewer's numbering.
TEST(SharedContractsTest, ReceiveInterfacesKeepTheirSlots) {
    EXPECT_SLOT(IReceiveGraph, SetWriteIndex, 3);
    EXPECT_SLOT(IReceiveGraph, GetBuffer, 4);
    EXPECT_SLOT(IReceiveGraph, SetStreamType, 5);
    EXPECT_SLOT(IReceiveGraph, SetSplitterOption, 6);
    EXPECT_SLOT(IReceiveGraph, ResetGraph, 7);
    // Method 3 plus 2 is slot 5, the value given for SetStreamType above.
    EXPECT_METHOD(IReceiveGraph, SetStreamType, 3);

    // Slots are counted afresh for each interface, so LoadFile is at 3 just as SetWriteIndex is in
    // IReceiveGraph. A slot number means nothing without the interface it belongs to.
    EXPECT_SLOT(IReceivePlayback, LoadFile, 3);
    EXPECT_SLOT(IReceivePlayback, GetPosition, 4);
    EXPECT_SLOT(IReceivePlayback, SetPosition, 5);
    EXPECT_SLOT(IReceivePlayback, GetLength, 6);
    EXPECT_SLOT(IReceivePlayback, GetState, 7);
    EXPECT_SLOT(IReceivePlayback, CloseFile, 8);
    EXPECT_SLOT(IReceivePlayback, StartFastForward, 9);
    EXPECT_SLOT(IReceivePlayback, StopFastForward, 10);
    EXPECT_SLOT(IReceivePlayback, StartRewind, 11);
    EXPECT_SLOT(IReceivePlayback, StopRewind, 12);
    EXPECT_SLOT(IReceivePlayback, SetRenderFlag, 13);
    // Methods 1, 5 and 6 come out as slots 3, 7 and 8, matching the list above.
    EXPECT_METHOD(IReceivePlayback, LoadFile, 1);
    EXPECT_METHOD(IReceivePlayback, GetState, 5);
    EXPECT_METHOD(IReceivePlayback, CloseFile, 6);

    EXPECT_SLOT(IReceiveRecord, StartRecord, 3);
    EXPECT_SLOT(IReceiveRecord, StopRecord, 4);
}

// Uses only the viewer's numbering, in which the first method after IUnknown is 1. Where a number
// is skipped the method there is not checked by name, but the next one listed still fixes how many
// slots come before it. Removing an unlisted method therefore fails on its later neighbours.
TEST(SharedContractsTest, SourceFilterInterfacesKeepTheirMethodNumbers) {
    // Numbers 2 and 14 are left out of this list. Tune at 3 still demands exactly one method
    // between it and SetLnb, and SetDataFolder at 15, slot 17, does the same after
    // RefreshProgramData.
    EXPECT_METHOD(IDvbSourceControl, SetLnb, 1);
    EXPECT_METHOD(IDvbSourceControl, Tune, 3);
    EXPECT_METHOD(IDvbSourceControl, SetPids, 4);
    EXPECT_METHOD(IDvbSourceControl, StartProgramQuery, 5);
    EXPECT_METHOD(IDvbSourceControl, PollProgramQuery, 6);
    EXPECT_METHOD(IDvbSourceControl, FillRecords, 7);
    EXPECT_METHOD(IDvbSourceControl, GetSignal, 8);
    EXPECT_METHOD(IDvbSourceControl, StartRecording, 9);
    EXPECT_METHOD(IDvbSourceControl, StopRecording, 10);
    EXPECT_METHOD(IDvbSourceControl, GetEventCount, 11);
    EXPECT_METHOD(IDvbSourceControl, GetEvents, 12);
    EXPECT_METHOD(IDvbSourceControl, RefreshProgramData, 13);
    EXPECT_METHOD(IDvbSourceControl, SetDataFolder, 15);

    // GetSubtitleInfo is method 1 here but method 6 in ITsSplitterPreview. Equal names in
    // different interfaces have independent positions, so neither number can be carried over to
    // the other.
    EXPECT_METHOD(IDvbSourceAux, GetSubtitleInfo, 1);
    EXPECT_METHOD(IDvbSourceAux, StopSubtitle, 2);
    EXPECT_METHOD(IDvbSourceAux, AbortScan, 3);
    EXPECT_METHOD(IDvbSourceAux, BeginPreviewGrab, 4);
    EXPECT_METHOD(IDvbSourceAux, EndPreviewGrab, 5);
    EXPECT_METHOD(IDvbSourceAux, GetPreviewGrabStatus, 6);
    EXPECT_METHOD(IDvbSourceAux, SetOption, 7);

    EXPECT_METHOD(IDvbSourceSwitch, SetSelector, 1);
    EXPECT_METHOD(IDvbSourceSwitch, GetFrontEndCount, 2);
    EXPECT_METHOD(IDvbSourceSwitch, GetFrontEndType, 3);
    EXPECT_METHOD(IDvbSourceSwitch, GetCurrentFrontEnd, 4);
    EXPECT_METHOD(IDvbSourceSwitch, SelectFrontEnd, 5);

    // Methods 2 and 4 are not named. SetLnbPower at 5 is slot 7, so four methods must stay
    // declared ahead of it.
    EXPECT_METHOD(IDvbSourcePower, PowerCommand1, 1);
    EXPECT_METHOD(IDvbSourcePower, PowerCommand3, 3);
    EXPECT_METHOD(IDvbSourcePower, SetLnbPower, 5);

    // The list begins at 2, so one method has to precede SetToneBurstA; dropping it would move
    // both of these down a slot.
    EXPECT_METHOD(IDvbSourceToneBurst, SetToneBurstA, 2);
    EXPECT_METHOD(IDvbSourceToneBurst, SetToneBurstB, 3);

    // An unbroken run from 1 to 11, which makes GotoPosition slot 13. Swapping a pair such as
    // DriveEast and DriveWest would still compile for callers that pass the same arguments, and
    // only the position check would tell.
    EXPECT_METHOD(IDvbSourcePositioner, DriveEast, 1);
    EXPECT_METHOD(IDvbSourcePositioner, DriveWest, 2);
    EXPECT_METHOD(IDvbSourcePositioner, Halt, 3);
    EXPECT_METHOD(IDvbSourcePositioner, SetEastLimit, 4);
    EXPECT_METHOD(IDvbSourcePositioner, SetWestLimit, 5);
    EXPECT_METHOD(IDvbSourcePositioner, LimitsOff, 6);
    EXPECT_METHOD(IDvbSourcePositioner, LimitsOn, 7);
    EXPECT_METHOD(IDvbSourcePositioner, GotoReference, 8);
    EXPECT_METHOD(IDvbSourcePositioner, GotoAngle, 9);
    EXPECT_METHOD(IDvbSourcePositioner, StorePosition, 10);
    EXPECT_METHOD(IDvbSourcePositioner, GotoPosition, 11);

    EXPECT_METHOD(IDvbSourceCI, GetStatus, 1);
    EXPECT_METHOD(IDvbSourceCI, GetApplicationInfo, 2);
    EXPECT_METHOD(IDvbSourceCI, EnterMenu, 3);
    EXPECT_METHOD(IDvbSourceCI, GetMenu, 4);
    EXPECT_METHOD(IDvbSourceCI, SendMenuAnswer, 5);
    EXPECT_METHOD(IDvbSourceCI, CloseMenu, 6);

    EXPECT_METHOD(IDvbSourceCAData, SetModelCode, 1);
    EXPECT_METHOD(IDvbSourceCAData, SetTunerValue, 2);
    EXPECT_METHOD(IDvbSourceCAData, ReadSection, 3);
    EXPECT_METHOD(IDvbSourceCAData, ReadLastSection, 4);
    EXPECT_METHOD(IDvbSourceCAData, SetStreamInput, 5);

    // One entry is enough to hold this position: method 5 is slot 7, behind three IUnknown methods
    // and four of the interface's own.
    EXPECT_METHOD(IDvbSourceSubtitle, SelectDvbSubtitle, 5);

    // Number 2 is skipped, so Open at 3 guards the gap; from there to SetSubtitle at 11 every
    // number is checked.
    EXPECT_METHOD(IDvbSourceTeletext, Reset, 1);
    EXPECT_METHOD(IDvbSourceTeletext, Open, 3);
    EXPECT_METHOD(IDvbSourceTeletext, Close, 4);
    EXPECT_METHOD(IDvbSourceTeletext, IsPageReady, 5);
    EXPECT_METHOD(IDvbSourceTeletext, Redraw, 6);
    EXPECT_METHOD(IDvbSourceTeletext, GetNextPage, 7);
    EXPECT_METHOD(IDvbSourceTeletext, GetPrevPage, 8);
    EXPECT_METHOD(IDvbSourceTeletext, GetPage, 9);
    EXPECT_METHOD(IDvbSourceTeletext, GetShownPage, 10);
    EXPECT_METHOD(IDvbSourceTeletext, SetSubtitle, 11);

    EXPECT_METHOD(IDvbSourceAudio, SetAudioPid, 1);
}

// Follows the viewer's numbering for the splitter, except for two checks made by slot. Gaps in the
// numbers again stand for methods that are not checked by name.
TEST(SharedContractsTest, SplitterInterfacesKeepTheirMethodNumbers) {
    EXPECT_METHOD(ITsVideoOutput, EnableVideoOutput, 1);

    // Method 2 is not listed, yet it must keep its place for GetAudioType to land on 3, which is
    // slot 5.
    EXPECT_METHOD(ITsSplitterControl, SetOption, 1);
    EXPECT_METHOD(ITsSplitterControl, GetAudioType, 3);
    EXPECT_METHOD(ITsSplitterControl, GetAspectRatio, 4);
    EXPECT_METHOD(ITsSplitterControl, GetProgressiveFlag, 5);
    EXPECT_METHOD(ITsSplitterControl, SetStartValue, 6);
    // The receive filter calls slot 3 with one value.
    EXPECT_SLOT(ITsSplitterControl, SetOption, 3);

    // Number 2 is passed over here as well. SelectDvbSubtitle is method 5 in this interface and
    // also in IDvbSourceSubtitle, but these are separate vtables, and each check holds for its own
    // interface only.
    EXPECT_METHOD(ITsSplitterPreview, SetSubtitleCallback, 1);
    EXPECT_METHOD(ITsSplitterPreview, GetPreviewPicture, 3);
    EXPECT_METHOD(ITsSplitterPreview, SetPreviewTarget, 4);
    EXPECT_METHOD(ITsSplitterPreview, SelectDvbSubtitle, 5);
    EXPECT_METHOD(ITsSplitterPreview, GetSubtitleInfo, 6);
    EXPECT_METHOD(ITsSplitterPreview, SetOutputSwitch, 7);

    EXPECT_METHOD(ITsTrickControl, SetTrickSpeed, 1);
    EXPECT_METHOD(ITsTrickControl, GetRenderFlag, 2);

    // Given as a slot rather than a method number: 3 is the first place after IUnknown, what
    // EXPECT_METHOD would call 1.
    EXPECT_SLOT(ITsFilterMode, SetMode, 3);
}

// Checks selected methods only, many of them deep in their interfaces. Such a check depends on the
// whole run of declarations before it, so placeholders in front of a listed method cannot be
// removed even if they look idle.
TEST(SharedContractsTest, DecoderInterfacesKeepTheirMethodNumbers) {
    // Methods 5 and 14 are slots 7 and 16, so exactly eight further methods must lie between these
    // two.
    EXPECT_METHOD(IAudioDecoderControl, SetSpdifMode, 5);
    EXPECT_METHOD(IAudioDecoderControl, SetChannel, 14);

    EXPECT_METHOD(IAudioDecoderLanguage, SetOutputMode, 1);
    EXPECT_METHOD(IAudioDecoderLanguage, SetLanguage, 5);

    // Three neighbours at 14 to 16, that is slots 16 to 18; thirteen methods of the interface have
    // to come before SetMode.
    EXPECT_METHOD(IH264PostDecoderControl, SetMode, 14);
    EXPECT_METHOD(IH264PostDecoderControl, GetPicture, 15);
    EXPECT_METHOD(IH264PostDecoderControl, FreePicture, 16);

    // Getter and setter are not adjacent: 10 and 12 leave room for one method at 11.
    EXPECT_METHOD(IDecoderPictureControl, GetPictureLevels, 10);
    EXPECT_METHOD(IDecoderPictureControl, SetPictureLevels, 12);

    // Two pairs with a gap between them: after SetColour at 2, six methods must follow before
    // SetPicture at 9. In both pairs the getter and setter differ in order, with GetColour first
    // but SetPicture ahead of GetPicture.
    EXPECT_METHOD(IDecoderColourControl, GetColour, 1);
    EXPECT_METHOD(IDecoderColourControl, SetColour, 2);
    EXPECT_METHOD(IDecoderColourControl, SetPicture, 9);
    EXPECT_METHOD(IDecoderColourControl, GetPicture, 10);

    // The deepest positions in this program: methods 20 and 21 are slots 22 and 23, so nineteen
    // methods of the interface stand before the first.
    EXPECT_METHOD(IDecoderOutputSettings, GetOutputSettings, 20);
    EXPECT_METHOD(IDecoderOutputSettings, SetOutputSettings, 21);
    // Size and property numbers are part of the agreement too, since a vtable check cannot see
    // them. The u suffix keeps the comparison unsigned on both sides and avoids a sign-compare
    // warning.
    EXPECT_EQ(8u, sizeof(DecoderOutputSettings));
    EXPECT_EQ(3u, kPropIdDecoderSet4Picture);
    EXPECT_EQ(4u, kPropIdDecoderSet4Snapshot);

    EXPECT_METHOD(IDvbTsDumpLink, GetLinkValue, 1);
}

// Compares each identifier with a second, independent spelling. The headers can build a GUID from
// separate hexadecimal pieces, where a wrong digit still compiles and would only show as an
// interface or class that cannot be found.
TEST(SharedContractsTest, IdentifiersMatchTheirWrittenForms) {
    struct Case {
        const char* name;
        // A reference, so the comparison reads the identifier itself; the rows whose name begins
        // with IID_ or CLSID_ thereby test the named constants.
        const GUID& guid;
        const wchar_t* text;
    };
    // The first two rows reach one GUID by two routes, __uuidof and the IID_ name, and must agree
    // with the same text. In the text the first three groups are numbers and the rest are bytes in
    // order: for IDvdBurnControl the pieces 0x9F, 0x3B form the group 9F3B. A new identifier needs
    // a row here to be covered.
    const Case cases[] = {
        {"ITimeShiftControl", __uuidof(ITimeShiftControl), L"{657FFB61-9673-11D6-83C8-00E04C4CC6B4}"},
        {"IID_ITimeShiftControl", IID_ITimeShiftControl, L"{657FFB61-9673-11D6-83C8-00E04C4CC6B4}"},
        {"IDvdBurnControl", IID_IDvdBurnControl, L"{3AB2F36F-D0C2-40BA-9F3B-630AA95CEDEF}"},
        {"CLSID_TimeShiftFilter", CLSID_TimeShiftFilter, L"{46B443C1-9674-11D6-83AD-00E04C4CC6B4}"},
        {"IReceiveGraph", IID_IReceiveGraph, L"{5EB68C1C-8377-4C93-A630-F1CDF7234439}"},
        {"IReceivePlayback", IID_IReceivePlayback, L"{D06C11F1-4789-44D0-A55C-2585E240AE1E}"},
        {"IReceiveRecord", IID_IReceiveRecord, L"{E91DB13B-6193-4864-8C65-CD428D385DFB}"},
        {"CLSID_ReceiveFilter", CLSID_ReceiveFilter, L"{0176AC1D-3B20-4EEF-8E81-1BF93440319E}"},
        {"CLSID_ReceivePage", CLSID_ReceivePage, L"{1DEA52E0-F092-46D6-9D6C-14D98CD6B5C2}"},
        {"CLSID_DvbSource", CLSID_DvbSource, L"{7CDF271B-B889-4CFB-9F61-9D5E7C180894}"},
        {"IDvbSourceControl", IID_IDvbSourceControl, L"{8430234F-D800-42A6-948E-237A0BE659A0}"},
        {"IDvbSourceAux", IID_IDvbSourceAux, L"{BD46E752-87F8-4B0E-AAF2-263AD263701E}"},
        {"IDvbSourceSwitch", IID_IDvbSourceSwitch, L"{C9CB1F43-255E-45C8-A52E-CFE876757DFA}"},
        {"IDvbSourcePower", IID_IDvbSourcePower, L"{939E9505-030E-43E7-BEEA-D43B5A50F7E8}"},
        {"IDvbSourceToneBurst", IID_IDvbSourceToneBurst, L"{965AE5D0-C66B-4CA5-BB24-50CFDB240E29}"},
        {"IDvbSourcePositioner", IID_IDvbSourcePositioner, L"{3F91196E-C493-4EAA-B77F-EB1F443051CC}"},
        {"IDvbSourceCI", IID_IDvbSourceCI, L"{39D4FB19-934D-4884-BC31-4A2D0DB874DA}"},
        {"IDvbSourceCAData", IID_IDvbSourceCAData, L"{96A9CE98-D03D-42CB-A3EE-54CAB3E7176C}"},
        {"IDvbSourceSubtitle", IID_IDvbSourceSubtitle, L"{DC0954C2-E34C-43C0-9325-4F61ABD8D014}"},
        {"IDvbSourceTeletext", IID_IDvbSourceTeletext, L"{DBC8F8CC-89E3-4841-A89D-F72D575B4FA4}"},
        {"IDvbSourceAudio", IID_IDvbSourceAudio, L"{6DEAF298-FEC2-4371-BAEB-8EFA5FF42A40}"},
        {"IID_DvbSourceExtra1", IID_DvbSourceExtra1, L"{32836AF4-AA5D-4A79-8C05-BA4F54FB5F3E}"},
        {"IID_DvbSourceExtra2", IID_DvbSourceExtra2, L"{A46E99E5-0F47-49C9-A869-37F02CEEFB4F}"},
        {"IID_DvbSourceExtra3", IID_DvbSourceExtra3, L"{F5F565DA-F1D2-4C06-B1C6-FE63AEEEE8D8}"},
        {"IID_DvbSourceExtra4", IID_DvbSourceExtra4, L"{FECCCC13-E34B-465F-945B-A185A79E5B03}"},
        {"CLSID_DvbSplitter", CLSID_DvbSplitter, L"{93274581-5423-11D4-901A-5254AB1F8709}"},
        {"ITsVideoOutput", IID_ITsVideoOutput, L"{A33C1CE9-6C91-432B-981D-0B861E01D5F6}"},
        {"ITsSplitterControl", IID_ITsSplitterControl, L"{361C97FF-D4D8-4F7D-8067-8B9827ACCFF0}"},
        {"ITsSplitterPreview", IID_ITsSplitterPreview, L"{F11E3E82-EFCB-4CBA-96E9-A753E9B05FAF}"},
        {"ITsTrickControl", IID_ITsTrickControl, L"{AC261821-D027-4A58-A76D-69A4E70ED9D7}"},
        {"ITsFilterMode", IID_ITsFilterMode, L"{B8298F95-63D8-4EB5-9521-1D988B1CBEBA}"},
        {"IAudioDecoderControl", IID_IAudioDecoderControl, L"{66AA0EC6-10E5-494C-AE9B-5541264CE597}"},
        {"IAudioDecoderLanguage", IID_IAudioDecoderLanguage, L"{AB77522D-F3AE-4BD7-BF5C-CC4B8D29FB09}"},
        {"IH264PostDecoderControl", IID_IH264PostDecoderControl, L"{D8E60C96-4DD5-4DB6-BB87-FA5298569134}"},
        {"IDecoderPictureControl", IID_IDecoderPictureControl, L"{509C4001-13C5-11D5-8F2A-0080C84E9C39}"},
        {"IDecoderColourControl", IID_IDecoderColourControl, L"{D27AFE1D-1875-4402-86A9-07CBF68D8359}"},
        {"IDecoderOutputSettings", IID_IDecoderOutputSettings, L"{E1893DE6-9DD0-4B6E-B9EC-84A9170C8777}"},
        {"kPropSetDecoderSet4", kPropSetDecoderSet4, L"{3C78B8E2-6C4D-11D1-ADE2-0000F8754B43}"},
        {"IDvbTsDumpLink", IID_IDvbTsDumpLink, L"{D966B9BA-9AB0-4C24-9064-08610D68A97C}"},
        {"CLSID_DvbTsDump", CLSID_DvbTsDump, L"{20E66186-E276-4E04-9AA8-E82B5955ACA2}"},
        {"CLSID_VideoDecoderSet2", CLSID_VideoDecoderSet2, L"{DD1C057A-FE99-477C-835F-3A89EF577C7F}"},
        {"CLSID_VideoDecoderSet7", CLSID_VideoDecoderSet7, L"{276933B3-6A5A-47E5-A771-8E42223127A4}"},
        {"CLSID_AudioDecoderSet1", CLSID_AudioDecoderSet1, L"{7E2E0DC1-31FD-11D2-9C21-00104B3801F6}"},
        {"CLSID_AudioDecoderSet2", CLSID_AudioDecoderSet2, L"{BB9DFB08-373E-49C6-88F8-C6538589F8D9}"},
        {"CLSID_AudioDecoderSet3", CLSID_AudioDecoderSet3, L"{E32C3B01-C81B-4D01-8AD4-2B93F7FA544C}"},
        {"CLSID_AudioDecoderSet4", CLSID_AudioDecoderSet4, L"{3C78B8E2-6C4D-11D1-ADE2-0000F8754B88}"},
        {"CLSID_AudioDecoderSet5", CLSID_AudioDecoderSet5, L"{51653990-57B3-11CF-8EB1-02608C9BABA2}"},
        {"CLSID_AudioDecoderSet7", CLSID_AudioDecoderSet7, L"{EEC0BA4A-8D31-429B-AD1D-4A6CE1EC9DF7}"},
        {"CLSID_H264DecoderSet2", CLSID_H264DecoderSet2, L"{7F65F370-1A3D-4175-B2EC-EA640421A78F}"},
        {"CLSID_H264DecoderSet5", CLSID_H264DecoderSet5, L"{B16D8CF7-82CB-4AEB-A390-B5D95AE0FF84}"},
        {"CLSID_H264PostDecoderSet5", CLSID_H264PostDecoderSet5, L"{21CAED0D-0F77-4B06-9D80-E6EC4CA79C1F}"},
        {"CLSID_H264DecoderSet6", CLSID_H264DecoderSet6, L"{535FD577-2F68-4FDC-934D-CEB0642D0D33}"},
        {"QVBDA_PROPSET", QVBDA_PROPSET, L"{E5644CC4-17A1-4EED-BD90-74FDA1D65423}"},
        {"QVBDA_COMMAND_GUID", QVBDA_COMMAND_GUID, L"{255E0082-2017-4B03-90F8-856A62CB3D67}"},
        {"SETUP_CHECKED_CLASS_1", SETUP_CHECKED_CLASS_1, L"{E18D1721-70B5-4DE7-83B3-35436E3954ED}"},
        {"SETUP_CHECKED_CLASS_2", SETUP_CHECKED_CLASS_2, L"{7377DB61-E3CD-11D2-8A3F-0000F8784422}"},
        {"SETUP_REMOVED_CLASS_1", SETUP_REMOVED_CLASS_1, L"{2700E515-7868-4E6F-A57E-0D55A850EC7D}"},
        {"SETUP_REMOVED_CLASS_2", SETUP_REMOVED_CLASS_2, L"{142DC0CE-6F84-451F-B359-EF15BBA30088}"},
    };
    for (const Case& c : cases) {
        // IsEqualGUID compares all 16 bytes. EXPECT lets the loop carry on after a mismatch, so
        // one run reports every wrong row, each under its name.
        EXPECT_TRUE(IsEqualGUID(c.guid, Parse(c.text))) << c.name;
    }
}

// Checks the request as raw memory, because its receiver sees bytes and not C++ fields. The GUID
// must begin at offset 0 and the code must follow directly at offset 16.
TEST(SharedContractsTest, TheCommandGuidLeadsTheRequestInItsUsualByteOrder) {
    // The braces zero the fields that the test does not set.
    QVBDA_REQUEST request{};
    request.command = QVBDA_COMMAND_GUID;
    request.code = QVBDA_IOCTL_GET_DEVICE_INFO;
    // The GUID's first three parts are stored low byte first: 0x255E0082 becomes 82 00 5E 25,
    // 0x2017 becomes 17 20 and 0x4B03 becomes 03 4B. The eight bytes from 90 F8 on keep their
    // written order. The last four are the code, also low byte first, so F0 01 00 AA reads as
    // 0xAA0001F0.
    const uint8_t expected[20] = {0x82, 0x00, 0x5E, 0x25, 0x17, 0x20, 0x03, 0x4B, 0x90, 0xF8,
                                  0x85, 0x6A, 0x62, 0xCB, 0x3D, 0x67, 0xF0, 0x01, 0x00, 0xAA};
    // Compares only the leading 20 bytes, 16 of GUID and 4 of code; the second half of the request
    // is covered by the size check alone.
    EXPECT_EQ(std::memcmp(&request, expected, sizeof expected), 0);
    // A field added, removed or padded differently would change this total even when the first 20
    // bytes still match.
    EXPECT_EQ(sizeof request, 40u);
}
