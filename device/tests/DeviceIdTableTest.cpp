// The id table, the device tables and the slot texts: what discovery makes
// of the display names and friendly names it meets.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "device/DeviceIdTable.h"
#include "device/DeviceTables.h"
#include "device/PciSlotLabel.h"

namespace {

// Joins the pieces with #, the shape CPciSlotLabeler::Label takes apart. The vendor part is the
// same in each path, yet the slot test finds the VEN_14F1 record of 4&CCCC through it, so the
// instance piece is what links a path to its media device.
std::string TunerPath(const std::string& instance, const std::string& id) {
    return "@device:pnp:\\\\?\\pci#ven_1131&dev_7160#" + instance + "#" + id + "\\{71985f48-1ca1-11d3-9cc8-00c04f7971e0}";
}

// --- the id table ------------------------------------------------------------

TEST(DeviceIdTable, TheFirstRowInSearchOrderDecides) {
    // Row 6's id comes before row 21's in the table.
    const DeviceIdRow* row = FindDeviceIdRow(
        "{a100d40c-f9a1-4d3d-b4ba-85ee5e10a1f8}#{2bc59444-39d8-49cb-add5-ab91aa7247ae}");
    // ASSERT ends the test on a null row, because the next lines read through the pointer.
    ASSERT_NE(nullptr, row);
    // The text names the {a100d40c...} id first and row 6's id second. Row 6 still wins, so the
    // position in the table counts and the position in the text does not.
    EXPECT_EQ(6, row->number);
    EXPECT_EQ(DeviceFamilyOption::HardwarePidFilter, row->option);
    // The category GUID at the front of a software device path must not count as a device id, or
    // each path that carries it would match.
    EXPECT_EQ(nullptr, FindDeviceIdRow("@device:sw:{71985f48-1ca1-11d3-9cc8-00c04f7971e0}\\nothing#known"));
}

TEST(DeviceIdTable, RowsGiveTableModelAndKind) {
    struct Case {
        const char* displayName;
        int number;
        DeviceTableKind table;
        int32_t model;
        // Each kind in these cases is a single bit, such as 8 or 0x100000, because the device
        // manager ORs the kinds it finds into one mask.
        int32_t kind;
    };
    // The two capture cases have a model equal to their kind, while the tuner cases pair a
    // separate model number with a kind, such as model 37 with kind 8.
    const Case cases[] = {
        // A prefix id matches whatever follows it.
        {"x#{92ecc2e0-82a6-4095-8eff-379403a0ffff}#y", 19, DeviceTableKind::Tuner, 37, 8},
        {"usb#vid_10b8&pid_237a#5&1a2b#{id}", 40, DeviceTableKind::Tuner, 36, 64},
        {"x#{33f72cf2-94b5-49e1-bd17-01c007780000}", 45, DeviceTableKind::ClearQam, 29, 0x100000},
        {"usb#vid_7a51&pid_5c08&mi_00#6&2b", 47, DeviceTableKind::Capture, 0x1000, 0x1000},
        {"pci#ven_14f1&dev_8800&subsys_00206e93&rev_05#4&1f", 58, DeviceTableKind::Capture, 0x200, 0x200},
        {"x#{91b0cc87-9905-4d65-a0d1-5861c6f22cdf}", 41, DeviceTableKind::Tuner, 28, 1},
    };
    for (const Case& c : cases) {
        // Adds the display name to failure messages, since all cases share the checks below.
        SCOPED_TRACE(c.displayName);
        const DeviceIdRow* row = FindDeviceIdRow(c.displayName);
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(c.number, row->number);
        EXPECT_EQ(c.table, row->table);
        EXPECT_EQ(c.model, row->model);
        EXPECT_EQ(c.kind, row->kind);
    }
}

TEST(DeviceIdTable, HardwareIdRowsKeepTheirIdInLowerCase) {
    // The descriptor keeps the id of its row; the capture-filter search
    // looks for it in lower-cased display names, so it must be lower case.
    const char* hardwareIds[] = {"vid_7a51&pid_5c08&mi_00", "ven_14f1&dev_8800&subsys_00196e93&rev_05",
                                 "ven_14f1&dev_8800&subsys_00206e93&rev_05", "usb#vid_10b8&pid_237a"};
    for (const char* id : hardwareIds) {
        // The text on both sides of the id shows that a match inside the name is enough.
        const DeviceIdRow* row = FindDeviceIdRow(std::string("x#") + id + "#y");
        ASSERT_NE(nullptr, row) << id;
        // Fresh tables for each id make entry 0 the one just entered.
        CDeviceTables tables;
        ASSERT_TRUE(tables.Enter(*row, ""));
        // The row names its own table: the vid_7a51 row goes to the capture table, the
        // usb#vid_10b8 row to the tuner table.
        const DeviceDescriptor& entry = tables.Entry(row->table, 0);
        EXPECT_EQ(id, DescriptorId(entry));
        // Closes the circle: an id read back from a descriptor must lead to a row again when it
        // stands in a full display name.
        EXPECT_NE(nullptr, FindDeviceIdRow("@device:pnp:\\\\?\\" + DescriptorId(entry) + "#1"));
    }
}

// Being in the id table is not enough for the presence test. Rows 45 and 58 are found by
// FindDeviceIdRow in the tests above, yet later rows of this sort do not count as a supported
// device, with exceptions such as rows 46 and 50.
TEST(DeviceIdTable, ThePresenceTestSkipsTheLaterClearQamAndCaptureRows) {
    EXPECT_TRUE(HasSupportedDeviceId("x#{f2f5d5a5-f937-41b7-9bff-0aa6c4b9b054}"));   // row 43
    EXPECT_TRUE(HasSupportedDeviceId("x#{fc65e31b-ae38-4a01-8ea8-43c5e794b67e}"));   // row 46
    EXPECT_TRUE(HasSupportedDeviceId("x#{7e31303f-ddef-433d-9d2e-81be65655ffc}"));   // row 50
    // Row 45 holds a prefix id, so the aaaa} at the end does not hide it from the search. The
    // answer is false because the row itself is left out.
    EXPECT_FALSE(HasSupportedDeviceId("x#{33f72cf2-94b5-49e1-bd17-01c00778aaaa}"));  // row 45
    EXPECT_FALSE(HasSupportedDeviceId("pci#ven_14f1&dev_8800&subsys_00196e93&rev_05#1"));  // row 51
    EXPECT_FALSE(HasSupportedDeviceId("x#{65e8773d-8f56-11d0-a3b9-00a0c9223196}"));  // row 59
    EXPECT_FALSE(HasSupportedDeviceId("x#unknown#y"));
}

TEST(DeviceIdTable, FriendlyNamesAreSkippedCaseSensitively) {
    EXPECT_TRUE(IsSkippedFriendlyName("Virtual DVB-T Tuner"));
    EXPECT_TRUE(IsSkippedFriendlyName("ASUS My Cinema"));
    EXPECT_TRUE(IsSkippedFriendlyName("Hauppauge MCE DVBT"));
    EXPECT_TRUE(IsSkippedFriendlyName("ECAM Virtual Video Capture Source"));
    EXPECT_FALSE(IsSkippedFriendlyName("virtual dvb-t tuner"));
    // The words "DVB-T Tuner" alone do not cause a skip; the first name above is skipped with
    // "Virtual" in front of them.
    EXPECT_FALSE(IsSkippedFriendlyName("Sim DVB-T Tuner"));
}

TEST(DeviceIdTable, PredicatesCompareWholeIdsWithoutCase) {
    // The missing closing brace is intended: this is the whole id as the table keeps it, a prefix.
    // The predicates therefore expect an id taken from a row or descriptor, not one cut from a
    // display name.
    const std::string hybrid = "{92ECC2E0-82A6-4095-8EFF-379403A0";
    EXPECT_TRUE(IsAnalogTvId(hybrid));
    EXPECT_TRUE(IsFmId(hybrid));
    EXPECT_TRUE(IsClearQamHybridId(hybrid));
    EXPECT_TRUE(IsSimpleScanId(hybrid));
    // A longer text is another id.
    EXPECT_FALSE(IsAnalogTvId("{92ecc2e0-82a6-4095-8eff-379403a0ffff}"));
    // The predicates are independent of each other: this id has analog TV but no FM, while the
    // hybrid above answers true to all four.
    EXPECT_TRUE(IsAnalogTvId("{91b0cc87-9905-4d65-a0d1-5861c6f22cdf}"));
    EXPECT_FALSE(IsFmId("{91b0cc87-9905-4d65-a0d1-5861c6f22cdf}"));
    EXPECT_FALSE(IsSimpleScanId("{4f735f4c-a505-47bd-9a5c-6c058d354a4a}"));
}

TEST(DeviceIdTable, CapturePairsByType) {
    const std::string pairTuner = "{91b0cc87-9905-4d65-a0d1-5861c6f22cdf}";
    const std::string pairCapture = "{65e8773d-8f56-11d0-a3b9-00a0c9223196}";
    const std::string hybridHalf = "{33f72cf2-94b5-49e1-bd17-01c00778";
    const std::string hybridCapture = "{a1fa2c55-f223-48ac-871b-fc6b50da";
    const std::string hybridSibling = "{92ecc2e0-82a6-4095-8eff-379403a0";
    struct Case {
        const std::string* tuner;
        const std::string* capture;
        // The index is the type passed to IsCapturePairOfType, so {true, true, false, false} means
        // the pair holds for types 0 and 1.
        bool byType[4];  // types 0, 1, 2, 3
    };
    // Type 0 accepts each of these pairs, and types 1, 2 and 3 accept one each. The hybrid half
    // appears twice: with its capture id it is type 2, with its sibling half it is type 3.
    const Case cases[] = {
        {&pairTuner, &pairCapture, {true, true, false, false}},
        {&hybridHalf, &hybridCapture, {true, false, true, false}},
        {&hybridHalf, &hybridSibling, {true, false, false, true}},
    };
    for (const Case& c : cases) {
        for (int type = 0; type < 4; ++type)
            EXPECT_EQ(c.byType[type], IsCapturePairOfType(*c.tuner, *c.capture, type)) << *c.tuner << " " << type;
        // These pairs exist only by type; the test without a type must reject them.
        EXPECT_FALSE(IsCapturePair(*c.tuner, *c.capture));
    }
    // The tuner id is given in capitals, so the pair test has to ignore case too.
    EXPECT_TRUE(IsCapturePair("{36E5E5FB-5190-4EAF-AF45-5DA22515CA17}", "ven_14f1&dev_8800&subsys_00196e93&rev_05"));
    // This pair holds for each type from 0 to 3. Its tuner id ends in cbf}, unlike pairTuner
    // above, which ends in cdf} and follows the type.
    for (int type = 0; type < 4; ++type)
        EXPECT_TRUE(IsCapturePairOfType("{91b0cc87-9905-4d65-a0d1-5861c6f22cbf}", "vid_7a51&pid_5c08&mi_00", type));
}

TEST(DeviceIdTable, CaseChangesTouchAsciiLettersOnly) {
    // The byte 0xE4 is a lower-case letter in the Western code page, and a conversion that follows
    // the locale could turn it into 0xC4. It has to stay, or the changed instance would no longer
    // equal the one in the device record.
    EXPECT_EQ("4&1A2B&0&00E0-\xe4", UpperAscii("4&1a2b&0&00e0-\xe4"));
    EXPECT_EQ("@device:pnp:usb#vid_10b8-\xc4", LowerAscii("@DEVICE:PNP:USB#VID_10B8-\xc4"));
}

TEST(DeviceIdTable, HybridHalvesAndTheirSiblings) {
    EXPECT_TRUE(IsClearQamHalfId("{c30242da-6063-4d76-a0f1-a5e0b09f6acd}"));
    EXPECT_TRUE(IsTerrestrialHalfId("{e4265a96-40ca-48a8-a1c7-d10fc60978ad}"));
    EXPECT_FALSE(IsTerrestrialHalfId("{c30242da-6063-4d76-a0f1-a5e0b09f6acd}"));
    // The sibling comes back in lower case even when the question is in capitals, so it can be
    // compared directly with table ids.
    EXPECT_EQ("{f2f5d5a5-f937-41b7-9bff-0aa6c4b9b054}", SiblingHalfOf("{C30242DA-6063-4D76-A0F1-A5E0B09F6ACD}"));
    EXPECT_EQ("{92ecc2e0-82a6-4095-8eff-379403a0", SiblingHalfOf("{33f72cf2-94b5-49e1-bd17-01c00778"));
    // An id that is no hybrid half gives an empty string, which callers must test before they
    // search with it.
    EXPECT_EQ("", SiblingHalfOf("{36e5e5fb-5190-4eaf-af45-5da22515ca17}"));
}

// --- the device tables --------------------------------------------------------

const DeviceIdRow& RowOf(const char* id) {
    const DeviceIdRow* row = FindDeviceIdRow(std::string("x#") + id);
    // EXPECT is used because ASSERT works only in functions that return void. The id passed in
    // must be in the table, as the row is dereferenced next.
    EXPECT_NE(nullptr, row) << id;
    return *row;
}

TEST(DeviceTables, TunersStayInIdTableOrderAndOneRowEndsReversed) {
    CDeviceTables tables;
    const DeviceIdRow& satellite = RowOf("{91b0cc87-9905-4d65-a0d1-5861c6f22cdf}");  // row 41
    const DeviceIdRow& terrestrial = RowOf("{36e5e5fb-5190-4eaf-af45-5da22515ca17}");  // row 17
    const DeviceIdRow& cable = RowOf("{4f735f4c-a505-47bd-9a5c-6c058d354a4a}");  // row 35
    // Entered as rows 41, 17, 41, 35, the tuners must end as 17, 35, 41, 41. A new device goes in
    // front of an entry with the same row, so the two satellite tuners swap places.
    ASSERT_TRUE(tables.Enter(satellite, "Slot 1, first"));
    ASSERT_TRUE(tables.Enter(terrestrial, "Slot 2"));
    ASSERT_TRUE(tables.Enter(satellite, "Slot 3, second"));
    ASSERT_TRUE(tables.Enter(cable, ""));

    ASSERT_EQ(4, tables.CountFilled(DeviceTableKind::Tuner));
    const char* expectedIds[] = {terrestrial.id, cable.id, satellite.id, satellite.id};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expectedIds[i], DescriptorId(tables.Entry(DeviceTableKind::Tuner, i))) << i;
    // The satellite tuner found later comes first.
    EXPECT_STREQ("Slot 3, second", tables.Entry(DeviceTableKind::Tuner, 2).firstText);
    EXPECT_STREQ("Slot 1, first", tables.Entry(DeviceTableKind::Tuner, 3).firstText);
    // The second text of an entered tuner is one space, not an empty string.
    EXPECT_STREQ(" ", tables.Entry(DeviceTableKind::Tuner, 3).secondText);
    EXPECT_EQ(0, tables.CountEarlierWithSameId(DeviceTableKind::Tuner, 2));
    // Earlier means a lower index, not an earlier discovery: entry 3 was found first but has entry
    // 2 in front of it, so the count is 1.
    EXPECT_EQ(1, tables.CountEarlierWithSameId(DeviceTableKind::Tuner, 3));
    EXPECT_EQ(28, tables.Entry(DeviceTableKind::Tuner, 3).model);
    EXPECT_EQ(1, tables.Entry(DeviceTableKind::Tuner, 3).kind);
}

TEST(DeviceTables, CaptureAndClearQamDevicesTakeTheNextEntry) {
    CDeviceTables tables;
    // Row 59 is entered before row 47 and stays at entry 0. Unlike the tuner table, the capture
    // table is not sorted by row.
    ASSERT_TRUE(tables.Enter(RowOf("{65e8773d-8f56-11d0-a3b9-00a0c9223196}"), "Slot 9"));  // row 59
    ASSERT_TRUE(tables.Enter(RowOf("vid_7a51&pid_5c08&mi_00"), ""));                       // row 47
    ASSERT_TRUE(tables.Enter(RowOf("{fc65e31b-ae38-4a01-8ea8-43c5e794b67e}"), "Slot 4"));  // row 46
    EXPECT_EQ(2, tables.CountFilled(DeviceTableKind::Capture));
    EXPECT_EQ("{65e8773d-8f56-11d0-a3b9-00a0c9223196}", DescriptorId(tables.Entry(DeviceTableKind::Capture, 0)));
    // Capture entries keep no slot text.
    EXPECT_STREQ("", tables.Entry(DeviceTableKind::Capture, 0).firstText);
    EXPECT_EQ(1, tables.CountFilled(DeviceTableKind::ClearQam));
    EXPECT_STREQ("Slot 4", tables.Entry(DeviceTableKind::ClearQam, 0).firstText);
    EXPECT_EQ(0, tables.CountFilled(DeviceTableKind::Tuner));
}

TEST(DeviceTables, AFullTableTakesNoMoreAndClearEmptiesAll) {
    CDeviceTables tables;
    const DeviceIdRow& early = RowOf("{36e5e5fb-5190-4eaf-af45-5da22515ca17}");
    const DeviceIdRow& late = RowOf("{91b0cc87-9905-4d65-a0d1-5861c6f22cdf}");
    // Fills the tuner table to its last entry with a late row, so that an earlier row would have
    // to be inserted at the front.
    for (int i = 0; i < CDeviceTables::kEntries; ++i)
        ASSERT_TRUE(tables.Enter(late, ""));
    // An earlier row would push the last entry out of the table.
    EXPECT_FALSE(tables.Enter(early, ""));
    // The refused device must leave the table untouched: the count and the first entry are checked
    // because a shift begun too soon would change them.
    EXPECT_EQ(CDeviceTables::kEntries, tables.CountFilled(DeviceTableKind::Tuner));
    EXPECT_EQ(late.id, DescriptorId(tables.Entry(DeviceTableKind::Tuner, 0)));

    tables.Clear();
    EXPECT_EQ(0, tables.CountFilled(DeviceTableKind::Tuner));
    // After Clear an entry has a null id, which marks it as empty.
    EXPECT_EQ(nullptr, tables.Entry(DeviceTableKind::Tuner, 0).id);
    ASSERT_TRUE(tables.Enter(early, ""));
    EXPECT_EQ(early.id, DescriptorId(tables.Entry(DeviceTableKind::Tuner, 0)));
}

// --- slot texts ----------------------------------------------------------------

TEST(PciSlotLabel, SlotTextByUiNumber) {
    // The four records cover the UI numbers that matter: 3 and 7 are real slot numbers, 0 makes
    // the label fall back to the instance, and 255 sends the search on to the receiver component.
    const std::vector<MediaClassDevice> devices = {
        {"PCI\\VEN_1131&DEV_7160\\4&AAAA&0&0010", 3, "PCI bus 2, device 9, function 0"},
        {"PCI\\VEN_1131&DEV_7160\\4&BBBB&0&0018", 0, "PCI bus 3, device 1, function 0"},
        {"PCI\\VEN_14F1&DEV_8802\\4&CCCC&0&0020", 255, "PCI bus 4, device 2, function 0"},
        {"PCI\\VEN_14F1&DEV_8800\\4&DDDD&0&0028", 7, "PCI bus 4, device 2, function 1"},
    };
    const std::string receiver = "@device:pnp:\\\\?\\pci#ven_14f1&dev_8800#4&dddd&0&0028#{receiver}";
    // The lambda holds the receiver name by reference, so that string must live as long as the
    // labeler uses it.
    CPciSlotLabeler labeler(devices, [&] { return receiver; });
    struct Case {
        std::string displayName;
        // True when the name is itself a receiver component. The number and location are then
        // delivered, but the slot text stays empty.
        bool receiverComponent;
        int number;
        const char* slotText;
        const char* location;
    };
    // For 4&cccc the record says 255, so the receiver's name is taken, its instance 4&DDDD is
    // looked up, and number 7 comes back with the receiver's location. The last name has an empty
    // third piece, which must not match a record by accident.
    const Case cases[] = {
        {TunerPath("4&aaaa&0&0010", "{id}"), false, 3, "Slot 3, PCI bus 2, device 9, function 0",
         "PCI bus 2, device 9, function 0"},
        {TunerPath("4&bbbb&0&0018", "{id}"), false, 0, "4&BBBB&0&0018", "PCI bus 3, device 1, function 0"},
        // No number of its own: the card's receiver component has one.
        {TunerPath("4&cccc&0&0020", "{id}"), false, 7, "Slot 7, PCI bus 4, device 2, function 1",
         "PCI bus 4, device 2, function 1"},
        {TunerPath("4&dddd&0&0028", "{id}"), true, 7, "", "PCI bus 4, device 2, function 1"},
        {TunerPath("4&eeee&0&0030", "{id}"), false, 0, "", "as it was"},
        // Fewer pieces than a device path has.
        {"@device:sw:{71985f48-1ca1-11d3-9cc8-00c04f7971e0}\\single#piece", false, 0, "", "as it was"},
        {"no pieces at all", false, 0, "", "as it was"},
        {"a#b##c", false, 0, "", "as it was"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayName);
        // The two start values tell the outputs apart: without a matching record the location must
        // stay as it was, while the slot text must be emptied.
        std::string location = "as it was";
        std::string slotText = "stale";
        EXPECT_EQ(c.number, labeler.Label(c.displayName, c.receiverComponent, location, slotText));
        EXPECT_EQ(c.slotText, slotText);
        EXPECT_EQ(c.location, location);
    }
}

TEST(PciSlotLabel, ATunerWithoutNumberAndNoReceiverShowsSlotZero) {
    const std::vector<MediaClassDevice> devices = {{"PCI\\X\\4&CCCC", 255, "PCI bus 4"}};
    CPciSlotLabeler labeler(devices, [] { return std::string(); });
    std::string location;
    std::string slotText;
    // With 255 and no receiver the number becomes 0, but the text still reads "Slot 0" with the
    // tuner's own location. A record whose own number is 0 shows its instance instead.
    EXPECT_EQ(0, labeler.Label(TunerPath("4&cccc", "{id}"), false, location, slotText));
    EXPECT_EQ("Slot 0, PCI bus 4", slotText);
}

TEST(PciSlotLabel, ThePresentMediaDevicesCanBeListed) {
    // Wine's prefix may have none; the listing must simply work.
    for (const MediaClassDevice& device : ListPresentMediaDevices()) {
        // Both ends have a meaning for the labeler, 0 for the instance text and 255 for the
        // receiver search, so the listing must keep to this range.
        EXPECT_GE(device.uiNumber, 0);
        EXPECT_LE(device.uiNumber, 255);
    }
}

}  // namespace
