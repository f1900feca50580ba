#include "pixels/page_pair.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace wirebox {

namespace {

constexpr size_t bytes = sizeof(Page) * PagePair::size();

Page* zeroed_pages() {
#if defined(__linux__)
    // calloc would do the same for a first block this large, but not for one that follows a
    // freed one: glibc raises its threshold and clears heap memory instead.
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        throw std::bad_alloc();
    }
#else
    void* memory = std::calloc(1, bytes);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
#endif
    return static_cast<Page*>(memory);
}

void release(Page* pages) {
#if defined(__linux__)
    munmap(pages, bytes);
#else
    std::free(pages);
#endif
}

}  // namespace

PagePair::PagePair() : pages_(zeroed_pages()) {}

PagePair::PagePair(const PagePair& other) : pages_(zeroed_pages()) {
    std::memcpy(pages_, other.pages_, bytes);
}

PagePair& PagePair::operator=(const PagePair& other) {
    if (this != &other) {
        if (pages_ == nullptr) {
            pages_ = zeroed_pages();
        }
        std::memcpy(pages_, other.pages_, bytes);
    }
    return *this;
}

PagePair& PagePair::operator=(PagePair&& other) noexcept {
    std::swap(pages_, other.pages_);
    return *this;
}

PagePair::~PagePair() {
    if (pages_ != nullptr) {
        release(pages_);
    }
}

}  // namespace wirebox
