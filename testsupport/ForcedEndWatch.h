// Every test program runs with a watch on forced thread ends: a test during
// which a thread of the process was ended by force fails the program, unless
// the test provokes one on purpose and says so.
#pragma once

namespace lumarq::test {

// Called by a test that provokes a forced end on purpose.
void ExpectForcedThreadEnd();

}  // namespace lumarq::test
