#include "display/back_end_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace wirebox {
namespace {

// Relative to the program's own folder, as built and as installed; the program's path, not
// PATH or a symlink's, says where that is.
std::string module_path(const std::string& back_end) {
    char program[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program);
    std::string folder = length > 0 && length < static_cast<ssize_t>(sizeof program)
                             ? std::string(program, length)
                             : std::string();
    folder.erase(folder.rfind('/') + 1);
    return folder + WIREBOX_MODULES_FROM_PROGRAMS + "/" + back_end + ".so";
}

}  // namespace

std::unique_ptr<Display> load_display_module(const std::string& back_end,
                                             const DisplaySettings& settings, std::string& why) {
    const std::string path = module_path(back_end);
    // Kept for the whole run: the display's code must outlive every call into it.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    const std::string maker_name = "wirebox_" + back_end + "_display";
    using Maker = Display* (*)(const DisplaySettings*);
    const auto maker =
        module != nullptr ? reinterpret_cast<Maker>(dlsym(module, maker_name.c_str())) : nullptr;
    if (maker == nullptr) {
        const char* error = dlerror();
        why = "the " + back_end + " display could not be loaded (" +
              (error != nullptr ? error : path + " has no " + maker_name) +
              "); install wirebox again, or choose another with WIREBOX_DISPLAY";
        return nullptr;
    }
    return std::unique_ptr<Display>(maker(&settings));
}

}  // namespace wirebox
