/*
 * Exercises a linked list of channel records, the comparison of two records, and the trimming of
 * single characters from text in a given code page. The list tests share a fixture whose list
 * starts empty for each test; they fill it with copies through Append, then search it or edit it
 * by channel number. Pointers returned by Append let a test look at a record inside the list after
 * a later call. The trimming tests need a Windows code page table for 932, because there a blank
 * can be the second half of a character.
 */
#include "framework/PortableSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "device/ChannelList.h"
#include "device/tests/TestFiles.h"

namespace {

class ChannelListTest : public ::testing::Test {
protected:
    // Clear runs after each test, so by then the head must be null or a chain made by Append, not
    // records on a test's stack.
    ~ChannelListTest() override { list_.Clear(); }

    // Searches below that pass 27500 and 0 rely on the values MakeRecord fills in when none are
    // given.
    ChannelRecord* Add(uint32_t number, const char* name, int32_t frequency = 11778) {
        const ChannelRecord record = MakeRecord(number, name, frequency);
        return list_.Append(&record);
    }

    CChannelList list_;
};

}  // namespace

TEST_F(ChannelListTest, AppendCopiesTheSourceAndLinksItAtTheEnd) {
    EXPECT_EQ(list_.Append(nullptr), nullptr);
    ChannelRecord source = MakeRecord(7, "Seven");
    ChannelRecord other = MakeRecord(8, "Eight");
    // The source gets a link of its own to show that Append does not take it over: the copy's next
    // must be the record appended after it, not this one on the stack.
    source.next = &other;
    ChannelRecord* first = list_.Append(&source);
    ChannelRecord* second = Add(8, "Eight");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, &source);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->next, nullptr);
    EXPECT_STREQ(first->service1.programName, "Seven");
    EXPECT_EQ(list_.GetHead(), first);
    EXPECT_EQ(list_.CountRecords(), 2u);

    list_.Clear();
    EXPECT_EQ(list_.GetHead(), nullptr);
    EXPECT_EQ(list_.CountRecords(), 0u);
}

TEST_F(ChannelListTest, SetHeadWorksOnAChainWithoutFreeingTheOldOne) {
    ChannelRecord* kept = Add(1, "Kept");
    ChannelRecord a = MakeRecord(2, "A");
    ChannelRecord b = MakeRecord(3, "B");
    a.next = &b;
    b.next = nullptr;
    // SetHead only swaps the starting pointer, so the count now follows a to b and stops at the
    // null link.
    list_.SetHead(&a);
    EXPECT_EQ(list_.CountRecords(), 2u);
    list_.SetHead(nullptr);
    EXPECT_EQ(list_.CountRecords(), 0u);
    // Reading the first record again shows that it outlived both swaps. Putting it back also gives
    // the fixture's Clear a chain made by Append.
    list_.SetHead(kept);
    EXPECT_STREQ(list_.GetHead()->service1.programName, "Kept");
}

TEST_F(ChannelListTest, FindChannelTrimsTheNameAndMatchesTuningValues) {
    Add(1, "News 24", 11778);
    // The name matches as a part of the longer one. The first record also contains "News", but its
    // frequency 11778 rules it out.
    ChannelRecord* wanted = Add(2, "  Sport News HD", 12207);
    // This has to be a writable array, not a literal, since the search ends the text after "News"
    // in place.
    char name[] = "   News  ";
    EXPECT_EQ(list_.FindChannel(name, 12207, 27500, 0), wanted);
    EXPECT_STREQ(name + 3, "News");  // cut in the caller's buffer
    char other[] = "News";
    // Each of these two misses changes one tuning value from the successful search: first the last
    // argument, then 27500 to 22000.
    EXPECT_EQ(list_.FindChannel(other, 12207, 27500, 1), nullptr);
    EXPECT_EQ(list_.FindChannel(other, 12207, 22000, 0), nullptr);
    char missing[] = "Music";
    EXPECT_EQ(list_.FindChannel(missing, 11778, 27500, 0), nullptr);
    EXPECT_EQ(list_.FindChannel(nullptr, 11778, 27500, 0), nullptr);
}

TEST_F(ChannelListTest, FindChannelStaysInsideAProgramNameWithoutTerminator) {
    ChannelRecord* record = Add(1, "");
    // No zero byte is left in the name, so a search that ran past its end could find "Needle" in
    // another field. The tuning values match, which leaves the name as the only reason for a miss.
    std::memset(record->service1.programName, 'x', sizeof record->service1.programName);
    std::strcpy(record->service1.provider, "Needle");
    char name[] = "Needle";
    EXPECT_EQ(list_.FindChannel(name, 11778, 27500, 0), nullptr);
}

TEST_F(ChannelListTest, UpdateChannelCopiesTheListDataAndKeepsTheDevicePart) {
    Add(1, "One");
    ChannelRecord* target = Add(2, "Two");
    ChannelRecord* third = Add(3, "Three");
    // These values differ from the 9s put into the edited record below, so an overwrite would
    // show.
    target->deviceSlot = 4;
    target->tunerInput = 1;
    target->reserved[0] = 0x77;

    ChannelRecord edited = MakeRecord(5, "Renamed", 10714, 22000, 1);
    std::strcpy(edited.label, "LBL");
    std::strcpy(edited.secondName, "Class");
    edited.parentalLock = 1;
    edited.deviceSlot = 9;
    edited.tunerInput = 9;
    // Were the link copied along with the rest, the third record would drop off the list.
    edited.next = nullptr;
    edited.service2.serviceId = 33;
    // The first argument picks the record by its current number; the edited record carries the new
    // one, so channel 2 becomes channel 5.
    ASSERT_EQ(list_.UpdateChannel(2, &edited), 1);

    EXPECT_EQ(target->channelNumber, 5u);
    EXPECT_STREQ(target->service1.programName, "Renamed");
    EXPECT_STREQ(target->label, "LBL");
    EXPECT_STREQ(target->secondName, "Class");
    EXPECT_EQ(target->parentalLock, 1u);
    EXPECT_EQ(target->tuning.frequency, 10714);
    EXPECT_EQ(target->service2.serviceId, 33);
    EXPECT_EQ(target->deviceSlot, 4u);
    EXPECT_EQ(target->tunerInput, 1u);
    EXPECT_EQ(target->reserved[0], 0x77);
    EXPECT_EQ(target->next, third);
}

TEST_F(ChannelListTest, UpdateChannelRefusesWithoutChangingAnything) {
    ChannelRecord* one = Add(1, "One");
    ChannelRecord* two = Add(2, "Two");
    // The byte image includes the link and the device part, so a refusal that had already written
    // something would be noticed.
    const ChannelRecord before = *two;

    ChannelRecord taken = MakeRecord(1, "Clash");
    EXPECT_EQ(list_.UpdateChannel(2, &taken), 0);  // another record has number 1
    ChannelRecord unknown = MakeRecord(7, "Nowhere");
    EXPECT_EQ(list_.UpdateChannel(42, &unknown), 0);  // no record has number 42
    EXPECT_EQ(list_.UpdateChannel(2, nullptr), 0);
    EXPECT_EQ(std::memcmp(two, &before, sizeof before), 0);
    EXPECT_STREQ(one->service1.programName, "One");
    EXPECT_EQ(one->channelNumber, 1u);

    ChannelRecord same = MakeRecord(2, "Two again");
    EXPECT_EQ(list_.UpdateChannel(2, &same), 1);  // its own number is no clash
    EXPECT_STREQ(two->service1.programName, "Two again");

    CChannelList empty;
    EXPECT_EQ(empty.UpdateChannel(2, &same), 0);
}

TEST_F(ChannelListTest, UpdateChannelKeepsTextFieldsTerminated) {
    ChannelRecord* target = Add(1, "One");
    ChannelRecord edited = MakeRecord(1, "One");
    // Both source fields are filled without a terminator. The copy must give up the last letter
    // for one, which leaves 9 and 49 letters; otherwise building the strings below would read past
    // the fields.
    std::memset(edited.label, 'L', sizeof edited.label);
    std::memset(edited.secondName, 'S', sizeof edited.secondName);
    ASSERT_EQ(list_.UpdateChannel(1, &edited), 1);
    EXPECT_EQ(std::string(target->label), std::string(9, 'L'));
    EXPECT_EQ(std::string(target->secondName), std::string(49, 'S'));
}

TEST(CompareChannelRecordsTest, ComparesTuningStreamKindAndAudioPids) {
    const ChannelRecord a = MakeRecord(1, "A");
    ChannelRecord b = MakeRecord(2, "Other name");
    EXPECT_EQ(CompareChannelRecords(&a, &b), 1);
    EXPECT_EQ(CompareChannelRecords(nullptr, &b), 0);
    EXPECT_EQ(CompareChannelRecords(&a, nullptr), 0);

    b.service1.audioPids[4] = 99;
    EXPECT_EQ(CompareChannelRecords(&a, &b), 0);
    // The record is built afresh before each change, so each result depends on one difference
    // alone.
    b = MakeRecord(2, "Other");
    b.service2.streamKind = 0;
    EXPECT_EQ(CompareChannelRecords(&a, &b), 0);
    b = MakeRecord(2, "Other");
    b.tuning.modulation = 1;
    EXPECT_EQ(CompareChannelRecords(&a, &b), 0);
    b = MakeRecord(2, "Other");
    b.service1.videoPid = 1234;
    // A different video PID, like a different name or number, still counts as the same channel.
    EXPECT_EQ(CompareChannelRecords(&a, &b), 1);
}

TEST(TrimTest, TrimsSingleByteRuns) {
    struct Case {
        const char* text;
        char ch;
        const char* leading;
        const char* trailing;
    };
    const Case cases[] = {
        {"  abc  ", ' ', "abc  ", "  abc"},
        {"abc", ' ', "abc", "abc"},
        {"", ' ', "", ""},
        {"    ", ' ', "", ""},
        {"a  b", ' ', "a  b", "a  b"},
        {"..x..y..", '.', "x..y..", "..x..y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string leading = c.text;
        // The leading trim reports its result through the returned pointer, while the trailing
        // trim shortens the buffer itself. The string's own length does not follow that cut, hence
        // the comparison through c_str().
        EXPECT_STREQ(TrimLeadingChar(leading.data(), c.ch, 1252), c.leading);
        std::string trailing = c.text;
        TrimTrailingChar(trailing.data(), c.ch, 1252);
        EXPECT_STREQ(trailing.c_str(), c.trailing);
    }
    EXPECT_EQ(TrimLeadingChar(nullptr, ' '), nullptr);
    TrimTrailingChar(nullptr, ' ');
}

TEST(TrimTest, KeepsADoubleByteCharacterWhoseSecondByteIsTheTrimmedOne) {
    const UINT shiftJis = 932;
    // The cases below mean nothing unless the system treats 0x81 as a lead byte in this code page.
    ASSERT_TRUE(IsDBCSLeadByteEx(shiftJis, 0x81));

    char trailing[] = "AB\x81 ";  // 0x81 0x20 is one character
    TrimTrailingChar(trailing, ' ', shiftJis);
    EXPECT_STREQ(trailing, "AB\x81 ");
    // Of the three blanks the first belongs to 0x81, so only the last two go.
    char trailingRun[] = "AB\x81   ";
    TrimTrailingChar(trailingRun, ' ', shiftJis);
    EXPECT_STREQ(trailingRun, "AB\x81 ");
    char backslash[] = "\x95\\\\";  // the first backslash ends a double-byte character
    // Looking at the last bytes alone cannot tell the two backslashes apart; the lead byte 0x95
    // before them decides that one stays.
    TrimTrailingChar(backslash, '\\', shiftJis);
    EXPECT_STREQ(backslash, "\x95\\");

    char leading[] = "  \x81 X";
    // Trimming stops at 0x81, and the blank behind it stays as its second byte.
    EXPECT_STREQ(TrimLeadingChar(leading, ' ', shiftJis), "\x81 X");
    char leadOnly[] = " \x81";  // a lead byte at the end is a character of its own
    EXPECT_STREQ(TrimLeadingChar(leadOnly, ' ', shiftJis), "\x81");

    // Without double-byte characters the same bytes lose their blank.
    char singleByte[] = "AB\x81 ";
    TrimTrailingChar(singleByte, ' ', 1252);
    EXPECT_STREQ(singleByte, "AB\x81");
}
