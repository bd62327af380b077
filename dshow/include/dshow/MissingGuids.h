// Identifiers that the platform's import libraries define but mingw-w64's
// headers do not declare.
#pragma once

#include <windows.h>

// The platform's Null Renderer filter (strmiids).
EXTERN_C const CLSID CLSID_NullRenderer;
