// The maker's I-frame decoder library "qvDec.dll", which the record list
// calls by import for the picture of a recording. Shared by the viewer and
// the library's stand-in.
#pragma once

#ifdef QVDEC_BUILDING
#define QVDEC_API extern "C" __declspec(dllexport)
#else
#define QVDEC_API extern "C" __declspec(dllimport)
#endif

// Decodes the first I-frame of the MPEG data: 0 on success, with a whole
// ".bmp" file image owned by the library; non-zero on failure. The last two
// outputs carry nothing the viewer uses.
QVDEC_API int __cdecl Dec_I_FrameToBuf(const unsigned char* data, int length, unsigned char** image,
                                       int* imageLength, int* info1, int* info2);
// Releases what the last call returned.
QVDEC_API void __cdecl Free_Buf();
