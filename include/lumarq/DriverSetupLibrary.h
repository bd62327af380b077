// The maker's 64-bit driver-setup library "QVDrvSetup64.dll", which the setup
// launcher calls by import. Only these four functions and their argument are
// relied on; their results carry no meaning for the caller. Shared by the
// launcher and the library's stand-in.
#pragma once

#ifdef QVDRVSETUP64_BUILDING
#define QVDRVSETUP64_API extern "C" __declspec(dllexport)
#else
#define QVDRVSETUP64_API extern "C" __declspec(dllimport)
#endif

QVDRVSETUP64_API int CleanTempDirectory();
QVDRVSETUP64_API int CopyAllDirectory_noprod_ni(int product);
QVDRVSETUP64_API int del_sys_inf_pnf_FAST(int product);
QVDRVSETUP64_API int UpdateDevice_prod_x64(int product);
