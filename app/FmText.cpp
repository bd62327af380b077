/*
 * Formats hertz as megahertz in integer arithmetic; negative input gives "FM:0.00 MHZ".
 */
#include "app/FmText.h"

#include <cstdio>

std::string FmFrequencyText(long frequencyHz) {
    const long hz = frequencyHz < 0 ? 0 : frequencyHz;
    char text[40];
    std::snprintf(text, sizeof text, "FM:%ld.%02ld MHZ", hz / 1000000, hz % 1000000 / 10000);
    return text;
}
