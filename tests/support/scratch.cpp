#include "support/scratch.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace wirebox::test {

namespace fs = std::filesystem;

Scratch::Scratch() {
    std::string pattern = (fs::temp_directory_path() / "wirebox-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch directory in " +
                                 fs::temp_directory_path().string());
    }
    path_ = pattern;
}

Scratch::~Scratch() {
    // Tests may take the write bits off a directory; give them back so it can be removed.
    std::error_code ignored;
    for (auto it = fs::recursive_directory_iterator(path_, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
    }
    fs::remove_all(path_, ignored);
}

}  // namespace wirebox::test
