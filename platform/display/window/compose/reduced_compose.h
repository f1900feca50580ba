// Xlib's input method parses the locale's whole compose table when the window opens (11-14 ms).
// The programs receive code page 866 only, so where the user has no table of their own and the
// locale's table is the common UTF-8 one, the input method is handed the part of it whose text
// code page 866 has: every key the programs receive stays as it was.
#pragma once

#include <set>
#include <string_view>

namespace wirebox {

// From reduce_compose, at build time.
extern const std::string_view reduced_compose_table;
extern const std::set<std::string_view> reduced_compose_locales;

// While it lives, XCOMPOSEFILE names the reduced table, where that gives the same keys.
class ReducedCompose {
  public:
    ReducedCompose();
    ~ReducedCompose();
    ReducedCompose(const ReducedCompose&) = delete;
    ReducedCompose& operator=(const ReducedCompose&) = delete;

  private:
    int fd_ = -1;
};

// True when, in the environment `get` reads, the reduced table gives the keys the input method's
// own would: the user names no table of their own and the locale's table is the common one.
bool reduced_compose_stands_in(const char* (*get)(const char*));

}  // namespace wirebox
