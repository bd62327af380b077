// A folder of its own under the system temp path for one test, removed with
// everything in it when the test ends.
#pragma once

#include "framework/PortableTypes.h"

#include <string>

#include "testsupport/TempFolder.h"

class TempFolder {
public:
    TempFolder() : path_(lumarq::test::MakeTempFolder("lumarq_app_")) {}
    ~TempFolder() { lumarq::test::RemoveTree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const char* name) const { return lumarq::test::JoinPath(path_, name); }

private:
    std::string path_;
};
