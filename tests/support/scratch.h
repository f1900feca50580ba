// A fresh directory for one test, removed with everything in it when the test ends, so that tests
// can run side by side.
#pragma once

#include <filesystem>
#include <string>

namespace wirebox::test {

class Scratch {
  public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace wirebox::test
