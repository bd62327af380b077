// The main of every test program: GoogleTest and GoogleMock, and the watch
// on forced thread ends (a thread stop that needed TerminateThread; the
// native build has no such thing, and no watch).

#ifdef _WIN32
#include "framework/ForcedThreadEnd.h"
#include "testsupport/ForcedEndWatch.h"
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
namespace lumarq::test {
namespace {

// Compares the count of forced thread ends before and after each test and keeps the names of tests
// that raised it unannounced. It does not fail the test itself; main turns a non-empty list into a
// failing exit code.
class ForcedEndListener : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override {
        m_countAtStart = ForcedThreadEndCount();
        // An announcement holds for one test only, so the next has to make its own.
        m_expected = false;
    }
    void OnTestEnd(const testing::TestInfo& info) override {
        // The count keeps running across tests, so the difference matters: 2 at the start and 3 at
        // the end is one thread of this test.
        const LONG ended = ForcedThreadEndCount() - m_countAtStart;
        if (ended > 0 && !m_expected) {
            std::string name = std::string(info.test_suite_name()) + "." + info.name();
            std::printf("[ FORCED  ] %s: %ld thread(s) ended by force\n", name.c_str(),
                        static_cast<long>(ended));
            m_offenders.push_back(name);
        }
    }
    void Expect() { m_expected = true; }
    const std::vector<std::string>& Offenders() const { return m_offenders; }

private:
    LONG m_countAtStart = 0;
    bool m_expected = false;
    std::vector<std::string> m_offenders;
};

ForcedEndListener* g_listener = nullptr;

}  // namespace

// Called from within a test body: OnTestStart would clear an earlier call. It excuses any number
// of forced ends in that test.
void ExpectForcedThreadEnd() {
    if (g_listener)
        g_listener->Expect();
}

}  // namespace lumarq::test
#endif

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
#ifndef _WIN32
    return RUN_ALL_TESTS();
#else
    // A negative count means there is no counter, so the run fails before its first test rather
    // than pass unwatched.
    if (lumarq::ForcedThreadEndCount() < 0) {
        std::printf("the count of forced thread ends cannot be kept: no test can be watched\n");
        return 1;
    }
    auto* listener = new lumarq::test::ForcedEndListener;
    lumarq::test::g_listener = listener;
    testing::UnitTest::GetInstance()->listeners().Append(listener);  // owned by GoogleTest
    int result = RUN_ALL_TESTS();
    if (!listener->Offenders().empty()) {
        std::printf("%u test(s) ended threads by force instead of stopping them\n",
                    static_cast<unsigned>(listener->Offenders().size()));
        // Overrides a pass from GoogleTest, so forced ends fail the program even when every
        // assertion held.
        result = 1;
    }
    return result;
#endif
}
