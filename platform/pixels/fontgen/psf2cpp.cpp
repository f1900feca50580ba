// Build tool: turns PC screen fonts (PSF1 or PSF2, gzip-compressed, with a Unicode table) into
// C++ glyph tables indexed by code page 866 byte.
//   psf2cpp OUT.cpp NAME HEIGHT FONT.psf.gz [NAME HEIGHT FONT.psf.gz ...]
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp866.h"

namespace {

struct Font {
    int height = 0;
    int bytes_per_glyph = 0;
    std::vector<uint8_t> glyphs;
    std::map<char32_t, int> glyph_of;
};

bool read_gz(const char* path, std::vector<uint8_t>& data) {
    gzFile file = gzopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    uint8_t buffer[65536];
    int got = 0;
    while ((got = gzread(file, buffer, sizeof buffer)) > 0) {
        data.insert(data.end(), buffer, buffer + got);
    }
    gzclose(file);
    return got == 0;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (uint32_t{d[at + 3]} << 24);
}

bool parse(const std::vector<uint8_t>& d, Font& font, std::string& why) {
    size_t count = 0;
    size_t table = 0;
    bool has_table = false;
    bool psf2 = false;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        count = (d[2] & 0x01) ? 512 : 256;
        has_table = (d[2] & 0x02) != 0;
        font.bytes_per_glyph = d[3];
        table = 4 + count * font.bytes_per_glyph;
        std::copy(d.begin() + 4, d.begin() + static_cast<long>(table),
                  std::back_inserter(font.glyphs));
    } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572u) {
        psf2 = true;
        const uint32_t header = le32(d, 8);
        has_table = (le32(d, 12) & 1) != 0;
        count = le32(d, 16);
        font.bytes_per_glyph = static_cast<int>(le32(d, 20));
        if (le32(d, 28) != 8) {
            why = "glyphs are not 8 pixels wide";
            return false;
        }
        table = header + count * font.bytes_per_glyph;
        std::copy(d.begin() + header, d.begin() + static_cast<long>(table),
                  std::back_inserter(font.glyphs));
    } else {
        why = "not a PSF font";
        return false;
    }
    if (!has_table) {
        why = "the font has no Unicode table";
        return false;
    }
    size_t at = table;
    for (size_t glyph = 0; glyph < count && at < d.size(); ++glyph) {
        bool in_sequence = false;
        while (at < d.size()) {
            if (psf2) {
                const uint8_t b = d[at];
                if (b == 0xFF) {
                    ++at;
                    break;
                }
                if (b == 0xFE) {
                    in_sequence = true;
                    ++at;
                    continue;
                }
                const std::string_view table(reinterpret_cast<const char*>(d.data()), d.size());
                const char32_t ch = wirebox::next_utf8(table, at);
                if (!in_sequence) {
                    font.glyph_of.emplace(ch, static_cast<int>(glyph));
                }
            } else {
                const uint16_t v = static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
                at += 2;
                if (v == 0xFFFF) {
                    break;
                }
                if (v == 0xFFFE) {
                    in_sequence = true;
                    continue;
                }
                if (!in_sequence) {
                    font.glyph_of.emplace(v, static_cast<int>(glyph));
                }
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || (argc - 2) % 3 != 0) {
        std::fprintf(stderr, "usage: psf2cpp OUT.cpp NAME HEIGHT FONT.psf.gz [...]\n");
        return 2;
    }
    std::string out =
        "// Generated from the console fonts of the font package; do not edit.\n"
        "#include \"pixels/font.h\"\n\nnamespace wirebox {\n";
    for (int arg = 2; arg + 2 < argc; arg += 3) {
        const std::string name = argv[arg];
        const int height = std::stoi(argv[arg + 1]);
        const char* path = argv[arg + 2];
        std::vector<uint8_t> data;
        Font font;
        std::string why;
        if (!read_gz(path, data)) {
            std::fprintf(stderr, "psf2cpp: cannot read %s\n", path);
            return 1;
        }
        if (!parse(data, font, why) || font.bytes_per_glyph != height) {
            std::fprintf(stderr, "psf2cpp: %s: %s\n", path,
                         why.empty() ? "glyph height differs from the one asked for" : why.c_str());
            return 1;
        }
        out += "\nconst std::array<std::array<uint8_t, " + std::to_string(height) + ">, 256> " +
               name + " = {{\n";
        for (int byte = 0; byte < 256; ++byte) {
            const char32_t ch = wirebox::cp866_to_unicode(static_cast<uint8_t>(byte));
            const auto found = font.glyph_of.find(ch);
            out += "    {{";
            for (int row = 0; row < height; ++row) {
                unsigned bits = 0;
                // A character the font lacks stays blank rather than showing another glyph.
                if (found != font.glyph_of.end() && byte != 0) {
                    bits = font.glyphs[static_cast<size_t>(found->second) * font.bytes_per_glyph +
                                       row];
                }
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", bits);
                out += hex;
                out += row + 1 < height ? ", " : "";
            }
            out += "}},\n";
        }
        out += "}};\n";
    }
    out += "\n}  // namespace wirebox\n";
    std::ofstream file(argv[1], std::ios::binary);
    file << out;
    return file ? 0 : 1;
}
