// The two display pages, in memory that starts zero without being written.
#pragma once

#include <cstddef>

#include "pixels/page.h"

namespace wirebox {

// Fresh pages come straight from the system, which hands out zeroed memory that costs nothing
// until it is drawn on: a program that draws on a corner of one page pays for that corner, not
// for clearing 448 KB at every start.
class PagePair {
  public:
    PagePair();
    PagePair(const PagePair& other);
    PagePair& operator=(const PagePair& other);
    // A moved-from pair may only be assigned to or destroyed.
    PagePair(PagePair&& other) noexcept : pages_(other.pages_) { other.pages_ = nullptr; }
    PagePair& operator=(PagePair&& other) noexcept;
    ~PagePair();

    Page& operator[](size_t page) { return pages_[page]; }
    const Page& operator[](size_t page) const { return pages_[page]; }
    static constexpr size_t size() { return 2; }

  private:
    Page* pages_;
};

}  // namespace wirebox
