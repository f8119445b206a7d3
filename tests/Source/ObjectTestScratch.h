// Test helper for the object and button tests: a scratch working folder for property files, every stand-in at
// its start, and the file system started over the folder once the files are written.
#pragma once

#include "ScratchFolder.h"

#include "../SolvieCommon/PC/StandIns.h"

#include <string>

class ObjectTestScratch
{
  public:
    ObjectTestScratch() { StandIn_ResetAll(); }
    ~ObjectTestScratch() { StandIn_ResetAll(); }

    void Write(const std::string& name, const std::string& text) const { data.Write(name, text); }
    void Start() const { data.Start(); }

  private:
    ScratchFolder data;
};
