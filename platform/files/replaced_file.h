// A file a run writes in place of an earlier one of that name. The new content goes to a hidden
// partial file beside it (png_file.h's name), which takes the name only once its first content
// is whole: a run that ends before that leaves the earlier file as it was. From the start the
// name is held with an advisory lock (flock), so that a second run is refused instead of writing
// over the first.
#pragma once

#include <sys/types.h>

#include <string>

namespace wirebox {

// What a refusal says when another run holds the file.
inline constexpr const char* in_use_text =
    "it is in use by another run; wait for that run to end or choose another name";

class ReplacedFile {
  public:
    enum class Opened { ok, in_use, failed };

    ReplacedFile() = default;
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;
    ~ReplacedFile() { close(); }

    // Locks `path` and makes the partial file, with the earlier file's permissions or `mode`
    // (less the umask) for a new one. Only a regular file is replaced: a symlink, a directory or
    // anything else at `path` is left alone. `why` says what went wrong; `error`, when given,
    // is the errno of a name that could not be opened, else 0.
    Opened open(const std::string& path, mode_t mode, std::string& why, int* error = nullptr);
    // The partial file, then, once in place, the file itself; -1 when closed.
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

    // What was written is whole: it takes the file's name, once. False with errno set.
    bool put_in_place();
    bool in_place() const { return in_place_; }

    // Gives up the lock. A file never put in place leaves the name as it was before the run.
    void close();

  private:
    void drop_placeholder();

    std::string path_;
    std::string partial_;
    // The lock on the name: the earlier file, or an empty one made to hold it.
    int name_fd_ = -1;
    bool made_name_ = false;
    int fd_ = -1;
    bool in_place_ = false;
};

// Whether `fd` could be locked without waiting; false with errno (EWOULDBLOCK: another run has
// it).
bool lock_without_waiting(int fd);

}  // namespace wirebox
