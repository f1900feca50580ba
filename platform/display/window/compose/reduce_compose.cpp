// Build tool: the system's UTF-8 compose table reduced to the sequences whose text code page 866
// has, which is all a program can receive, and the locales whose own table reduces to the same.
//   reduce_compose OUT.cpp X11_LOCALE_DIR
// Xlib spends 11-14 ms parsing the whole table when a window opens; the reduced one is a fifth.
// Every prefix of the whole table stays a prefix, so that a sequence whose text the programs
// cannot receive still ends in nothing, as it did, instead of letting its last key through.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "text/cp866.h"

namespace {

using Keys = std::vector<std::string>;

struct Entry {
    Keys keys;
    std::string cp866;  // what the program receives
    std::string line;
};

std::string locale_dir;

// "\"" and the octal and hex escapes of the table's strings, undone.
std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        int base = c == 'x' || c == 'X' ? 16 : c >= '0' && c <= '7' ? 8 : 0;
        if (base == 0) {
            out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
            continue;
        }
        size_t at = base == 16 ? i + 1 : i;
        int value = 0;
        for (int digits = 0; at < text.size() && digits < 3; ++at, ++digits) {
            const int d = std::isxdigit(static_cast<unsigned char>(text[at]))
                              ? std::stoi(std::string(1, text[at]), nullptr, 16)
                              : 99;
            if (d >= base) {
                break;
            }
            value = value * base + d;
        }
        out += static_cast<char>(value);
        i = at - 1;
    }
    return out;
}

// The entries of a table, includes followed; lines it does not understand come back with no keys
// and are kept as they are.
void read_table(const std::string& path, std::vector<Entry>& entries, int depth = 0) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        if (line.compare(start, 7, "include") == 0) {
            const size_t open = line.find('"');
            const size_t close = line.find('"', open + 1);
            std::string file = line.substr(open + 1, close - open - 1);
            if (file.find('%') == std::string::npos && depth < 4) {
                read_table(file, entries, depth + 1);
            }
            continue;
        }
        Entry entry{{}, {}, line};
        size_t at = start;
        while (at < line.size() && line[at] == '<') {
            const size_t end = line.find('>', at);
            if (end == std::string::npos) {
                break;
            }
            entry.keys.push_back(line.substr(at + 1, end - at - 1));
            at = line.find_first_not_of(" \t", end + 1);
        }
        const size_t colon = line.find(':', at);
        const size_t open = line.find('"', colon);
        size_t close = open;
        while (close != std::string::npos &&
               (close = line.find('"', close + 1)) != std::string::npos &&
               line[close - 1] == '\\' && line[close - 2] != '\\') {
        }
        if (entry.keys.empty() || at != colon || open == std::string::npos ||
            close == std::string::npos) {
            entry.keys.clear();
        } else {
            entry.cp866 = wirebox::utf8_to_cp866(unescape(line.substr(open + 1, close - open - 1)));
            // The keysym and the comment after the text cost Xlib time and change no text.
            entry.line = line.substr(start, close + 1 - start);
        }
        entries.push_back(entry);
    }
}

std::map<Keys, std::string> reduced(const std::vector<Entry>& entries) {
    // A later line for the same keys replaces an earlier one, as in Xlib.
    std::map<Keys, std::string> out;
    for (const Entry& e : entries) {
        if (!e.keys.empty()) {
            out[e.keys] = e.cp866;
        }
    }
    std::erase_if(out, [](const auto& entry) { return entry.second.empty(); });
    return out;
}

std::string raw_string(const std::string& text) {
    return "R\"compose(" + text + ")compose\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: reduce_compose OUT.cpp X11_LOCALE_DIR\n");
        return 2;
    }
    locale_dir = argv[2];
    const std::string reference = "en_US.UTF-8/Compose";
    std::vector<Entry> whole;
    read_table(locale_dir + "/" + reference, whole);
    const std::map<Keys, std::string> wanted = reduced(whole);
    if (wanted.empty()) {
        std::fprintf(stderr, "reduce_compose: no compose table in %s\n", argv[2]);
        return 1;
    }

    std::set<Keys> prefixes;
    std::ostringstream table;
    const auto keep = [&](const Entry& e) {
        table << e.line << '\n';
        for (size_t n = 1; n < e.keys.size(); ++n) {
            prefixes.insert(Keys(e.keys.begin(), e.keys.begin() + static_cast<long>(n)));
        }
    };
    std::map<Keys, size_t> last;
    for (size_t i = 0; i < whole.size(); ++i) {
        last[whole[i].keys] = i;
    }
    const auto replaced = [&](size_t i) {
        return !whole[i].keys.empty() && last[whole[i].keys] != i;
    };
    for (size_t i = 0; i < whole.size(); ++i) {
        if (!replaced(i) && (whole[i].keys.empty() || !whole[i].cp866.empty())) {
            keep(whole[i]);
        }
    }
    for (size_t i = 0; i < whole.size(); ++i) {
        const Entry& e = whole[i];
        if (!replaced(i) && !e.keys.empty() && e.cp866.empty() &&
            !prefixes.contains(Keys(e.keys.begin(), e.keys.end() - 1))) {
            keep(e);
        }
    }

    // compose.dir: "TABLE: LOCALE" lines; the locales of UTF-8 whose table reduces the same.
    std::map<std::string, bool> same_by_table;
    std::set<std::string> locales;
    std::ifstream dir(locale_dir + "/compose.dir");
    std::string line;
    while (std::getline(dir, line)) {
        std::istringstream words(line);
        std::string file, locale;
        if (!(words >> file >> locale) || file[0] == '#' || file.back() != ':' ||
            locale.find("UTF-8") == std::string::npos) {
            continue;
        }
        file.pop_back();
        if (!same_by_table.contains(file)) {
            std::vector<Entry> own;
            read_table(locale_dir + "/" + file, own);
            same_by_table[file] = reduced(own) == wanted;
        }
        if (same_by_table[file]) {
            locales.insert(locale);
        }
    }

    std::ofstream out(argv[1]);
    out << "// Generated by reduce_compose from " << locale_dir << "/" << reference
        << ".\n#include \"display/window/compose/reduced_compose.h\"\n\nnamespace wirebox {\n\n"
        << "const std::string_view reduced_compose_table =\n";
    // A raw string of at most a few kilobytes each, as compilers limit one literal.
    const std::string text = table.str();
    for (size_t at = 0; at < text.size(); at += 8192) {
        out << "    " << raw_string(text.substr(at, 8192)) << "\n";
    }
    out << "    ;\n\nconst std::set<std::string_view> reduced_compose_locales = {\n";
    for (const std::string& locale : locales) {
        out << "    \"" << locale << "\",\n";
    }
    out << "};\n\n}  // namespace wirebox\n";
    return out ? 0 : 1;
}
