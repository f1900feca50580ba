// Key codes waiting for getch. Bounded, so that a flood of input never grows memory: a back end
// takes no more input than room() allows and leaves the rest where it waits (the kernel's
// buffer, the window system's queue). A code pushed beyond that is dropped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace wirebox {

class KeyQueue {
  public:
    static constexpr size_t capacity = 64;

    // A plain key: one code. Dropped when the queue is full.
    void push(uint8_t code) {
        if (size_ < capacity) {
            codes_[(head_ + size_++) % capacity] = code;
        }
    }
    // An extended key: 0, then its scan code. Both or neither.
    void push_extended(uint8_t scan_code) {
        if (size_ + 2 <= capacity) {
            push(0);
            push(scan_code);
        }
    }
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    size_t room() const { return capacity - size_; }
    uint8_t pop() {
        const uint8_t code = codes_[head_];
        head_ = (head_ + 1) % capacity;
        --size_;
        return code;
    }
    void clear() { head_ = size_ = 0; }

  private:
    std::array<uint8_t, capacity> codes_{};
    size_t head_ = 0;
    size_t size_ = 0;
};

}  // namespace wirebox
