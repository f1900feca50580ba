#include "display/window/picture_save.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "display/window/capture.h"
#include "files/quoted_name.h"

namespace wirebox {

std::string save_picture_with_note(const std::string& program, const std::string& start_folder,
                                   const Page& shown) {
    std::string why;
    const std::string name = save_capture(AT_FDCWD, program, std::time(nullptr), shown, why);
    if (!name.empty()) {
        return "saved " + name;
    }
    char folder[4096];
    const char* where = getcwd(folder, sizeof folder) != nullptr ? folder : start_folder.c_str();
    std::fprintf(stderr, "wirebox: the picture was not saved in %s: %s\n",
                 quoted_name(where).c_str(), why.c_str());
    return "the picture could not be saved";
}

}  // namespace wirebox
