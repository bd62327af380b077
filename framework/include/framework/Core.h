// The window-free core of the class library: strings, objects, files, time.
#pragma once

#include "framework/File.h"
#include "framework/Object.h"
#include "framework/String.h"
#include "framework/Time.h"
