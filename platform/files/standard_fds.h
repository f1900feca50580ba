// Standard input, output and error are always open, on /dev/null when the program was started
// without them. Otherwise the first file opened (the X connection, a picture, the snapshot
// directory) takes the missing number and receives the text meant for that stream.
#pragma once

namespace wirebox {

// Whether `fd` (0, 1 or 2) was closed when the program started.
bool standard_fd_was_closed(int fd);

}  // namespace wirebox
