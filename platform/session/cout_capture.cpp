#include <iostream>
#include <streambuf>

#include "display/output_capture.h"

namespace wirebox {
namespace {

class ConsoleStreambuf final : public std::streambuf {
  protected:
    int_type overflow(int_type ch) override {
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            const char c = traits_type::to_char_type(ch);
            write_console(std::string_view(&c, 1));
        }
        return traits_type::not_eof(ch);
    }

    std::streamsize xsputn(const char* text, std::streamsize count) override {
        write_console(std::string_view(text, static_cast<size_t>(count)));
        return count;
    }
};

// Never destroyed, so that std::cout, which outlives every other object, cannot be left with a
// buffer that is gone.
ConsoleStreambuf& console_buf() {
    static auto* buf = new ConsoleStreambuf;
    return *buf;
}

std::streambuf* saved_cout = nullptr;

}  // namespace

void capture_standard_output() {
    std::cout.flush();
    saved_cout = std::cout.rdbuf(&console_buf());
}

void release_standard_output() {
    if (saved_cout != nullptr) {
        std::cout.rdbuf(saved_cout);
        saved_cout = nullptr;
    }
}

}  // namespace wirebox
