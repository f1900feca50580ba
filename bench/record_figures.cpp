/*
 * Builds the report section that compares the CPU cost of recording a session as a GIF with that
 * of writing PNG snapshots and of writing nothing. One generated key string is fed to the same
 * headless program under four environments, in interleaved rounds, and each way gathers its own
 * CPU samples. The rows take medians of those samples, so they are built after the last round,
 * when the scratch folder is already gone.
 */
#include "record_figures.h"

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "child_process.h"

namespace wirebox::bench {
namespace {

namespace fs = std::filesystem;

constexpr int codes = 1500;
constexpr int runs = 7;

// Turns and moves, each arrow two codes, then space: nearly every key changes the picture.
std::string session_codes() {
    // The explicit length keeps the leading NUL, which would otherwise end the string at once. One
    // pass through the list is ten codes.
    const std::vector<std::string> keys{{"\0K", 2}, {"\0H", 2}, "a", "s", {"\0M", 2}, "w", "z"};
    std::string out;
    // The bound leaves room for the final space even after a two-code arrow: 149 passes give 1,490
    // codes, five more keys 1,498, the padding one more and the space makes exactly 1,500, the
    // number the CPU time is divided by.
    for (size_t i = 0; out.size() + 2 < codes; ++i) {
        out += keys[i % keys.size()];
    }
    while (out.size() + 1 < codes) {
        out += "s";
    }
    return out + " ";
}

double cpu_ns(const rusage& usage) {
    const auto ns = [](const timeval& t) { return t.tv_sec * 1e9 + t.tv_usec * 1e3; };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

struct Way {
    std::string name;
    Environment env;
    std::vector<double> cpu;
};

}  // namespace

Section record_section() {
    Section section{"recording: headless cuberot, 1,500 codes, CPU per code of the whole process",
                    {}};
    // mkdtemp replaces the X's in place, so the string holds the real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "wirebox-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        section.rows.push_back(
            {"recording", std::nullopt, "", std::nullopt, {}, "no scratch folder"});
        return section;
    }
    const fs::path scratch = pattern;
    const std::string program = std::string(WIREBOX_BIN_DIR) + "/cuberot";
    const std::string keys = session_codes();
    const Environment none = {{"WIREBOX_DISPLAY", "headless"},
                              {"WIREBOX_SNAPSHOTS", ""},
                              {"WIREBOX_RECORD", ""},
                              {"WIREBOX_CAPTURE", ""}};
    std::vector<Way> ways = {{"nothing written", none, {}},
                             {"PNG snapshots", none, {}},
                             {"GIF recording, raw", none, {}},
                             {"GIF recording, 4:3", none, {}}};
    ways[2].env["WIREBOX_CAPTURE"] = "raw";
    bool ended = true;
    // Side by side: each run of one way beside a run of each other.
    for (int run = 0; run < runs + 1; ++run) {
        for (size_t i = 0; i < ways.size(); ++i) {
            Way& way = ways[i];
            const fs::path out = scratch / std::to_string(i);
            std::error_code ignored;
            // Clears the previous round's output, so that a run does not start among old files.
            fs::remove_all(out, ignored);
            if (i == 1) {
                way.env["WIREBOX_SNAPSHOTS"] = out.string();
            } else if (i >= 2) {
                fs::create_directory(out, ignored);
                way.env["WIREBOX_RECORD"] = (out / "session.gif").string();
            }
            const ProcessResult result = run_child(program, keys, way.env);
            // One failed run, even the warm-up, blanks the figures of all four ways.
            ended = ended && result.status == 0;
            if (run > 0) {  // the first run warms the caches
                way.cpu.push_back(cpu_ns(result.usage) / codes);
            }
        }
    }
    std::error_code ignored;
    fs::remove_all(scratch, ignored);

    const auto figure = [&](size_t i) {
        return ended ? std::optional<Measure>(Measure{median(ways[i].cpu), "ns"}) : std::nullopt;
    };
    const std::string note = ended ? "" : "a session did not end as it should";
    section.rows.push_back({"GIF recording, raw 640×350",
                            figure(2),
                            "PNG snapshots",
                            figure(1),
                            {{Goal::Kind::ratio_at_most, 1.5}},
                            note});
    section.rows.push_back(
        {"GIF recording, 1400×1050", figure(3), "PNG snapshots", figure(1), {}, note});
    section.rows.push_back({"PNG snapshots", figure(1), "nothing written", figure(0), {}, note});
    section.rows.push_back(
        {"GIF recording, raw", figure(2), "nothing written", figure(0), {}, note});
    return section;
}

}  // namespace wirebox::bench
