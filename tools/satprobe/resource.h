// Resource identifiers of the satellite test program.
#pragma once

#define IDD_SATPROBE 103
