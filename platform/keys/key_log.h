// The codes a program read, written back as a key script that types exactly those codes: each
// press by its name where one exists, repeats folded into Right*10, raw #n otherwise.
#pragma once

#include <cstdint>
#include <string>

namespace wirebox {

// The token of a press that gives the one code `code`, or of 0 and then `scan` (extended). When
// several keys give the same codes, the one with the fewest modifiers (a plain character before
// a named key); empty when no key gives them.
std::string plain_press_name(uint8_t code);
std::string extended_press_name(uint8_t scan);

// The text of a key log as codes arrive. What the next code cannot change is handed out by
// take_settled; the last token (it may still grow to Right*11, and a 0 may still become Right
// with the next code) is the tail. settled text + tail + "\n" is always a script of every code
// added so far.
class KeyLogText {
  public:
    void add(uint8_t code);
    // The text settled since the last call; empty or ending in a separator.
    std::string take_settled();
    std::string tail() const;

  private:
    void push_token(std::string token);

    std::string settled_;
    std::string token_;  // the last token, without its count
    uint32_t count_ = 0;
    bool zero_pending_ = false;  // a 0 that the next code may make an extended key's
    size_t line_length_ = 0;
};

}  // namespace wirebox
