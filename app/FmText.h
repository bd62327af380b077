// The second name of an FM station record: its frequency in MHz.
#pragma once

#include <string>

// "FM:99.05 MHZ" for 99,050,000 Hz (10 kHz steps, truncated).
std::string FmFrequencyText(long frequencyHz);
