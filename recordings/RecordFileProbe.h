// What a recorded MPEG program-stream file holds, worked out from its bytes:
// which PES header it starts with, whether it carries video, and how long it
// plays from its first and last presentation time stamps.
#pragma once

#include "framework/PortableSystem.h"

#include "framework/String.h"

// The first PES header of the buffer (00 00 01 and a stream id 0xBD or
// 0xC0..0xEE): 1 for an MPEG-2 header, 0 for an MPEG-1 header, 3 for any
// other header or none at all.
int ClassifyPesHeader(const unsigned char* data, int length);

// "TV" when the file's first 512 KiB hold an MPEG-2 video PES header, else
// "RADIO"; "" for an empty path or a file that cannot be opened or read.
CString DetectFileType(const CString& path);

// The play length in whole seconds from the first PTS of the file's start to
// the last PTS of the same stream kind near its end; a PTS that wrapped
// past 2^33 still gives the forward distance. -2 when the file cannot be
// opened or read, -1 when its start is no MPEG-1 or MPEG-2 program stream,
// 0 when the end holds no PTS of that stream kind.
int ProbePlayLength(const CString& path);
