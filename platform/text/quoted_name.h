// A file or directory name as a message prints it.
#pragma once

#include <string>
#include <string_view>

namespace wirebox {

// `name` in double quotes, with `"` and `\` escaped and every control character, line or
// paragraph separator, bidirectional override and byte that is not UTF-8 written as an escape,
// so that the message stays one line and shows the name as it is. Other UTF-8 (Cyrillic names)
// is kept.
std::string quoted_name(std::string_view name);

}  // namespace wirebox
