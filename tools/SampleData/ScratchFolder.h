// A scratch working folder for tests and benchmarks of the data files: made fresh and changed into on
// construction; on destruction the file system is shut down, the previous folder restored and the scratch
// folder removed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ScratchFolder
{
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool Ok() const { return !dir.empty(); }
    const std::string& Dir() const { return dir; }

    void Write(const std::string& relPath, const std::string& text) const;
    void Write(const std::string& relPath, const std::vector<uint8_t>& bytes) const;

    // What start-up does: the archives, the loose-file index over the working folder and its two hooks.
    void Start() const;

  private:
    std::string dir;
    std::string previous;
};
