// The file WIREBOX_KEYLOG names, written as codes are read (keys/key_log.h gives the text).
//
// A regular file gets the whole log again after every code (its last token rewritten as it
// grows), into a partial file that takes the name at the first code: killed at any moment it
// replays every code read so far, and a run that reads none leaves an earlier log as it was.
// A pipe, a terminal or the program's own standard output or error gets each token once it is
// settled, and the last one at the end. Whatever fails, the file holds whole tokens only, and
// the program goes on without the log after one line on standard error.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "files/replaced_file.h"
#include "keys/key_log.h"

namespace wirebox {

class KeyLogFile {
  public:
    // Opens `path` without waiting for anything (a FIFO nobody reads is told once and not
    // written). False with the reason when the setting is to be refused: a symlink, a file
    // another run logs into, a name that cannot be made.
    bool open(const char* path, std::string& why);
    bool active() const { return fd_ >= 0; }
    void add(uint8_t code);
    // The end of the program: a stream gets the last token.
    void finish();

  private:
    bool open_file(std::string& why);
    bool open_stream(std::string& why);
    bool add_to_file(const std::string& settled);
    void stop(int error);

    std::string path_;
    int fd_ = -1;
    ReplacedFile file_;
    bool rewritable_ = false;
    off_t settled_size_ = 0;
    // What follows the settled text in the file, as written last.
    std::string written_tail_;
    KeyLogText text_;
};

// Writes all of `bytes` to `fd`; a pipe whose reader is gone fails with EPIPE rather than
// ending the program by SIGPIPE. False with errno set.
bool write_all_without_sigpipe(int fd, std::string_view bytes);

}  // namespace wirebox
