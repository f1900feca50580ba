/*
 * Measures the built web page by running a Node script under `timeout` and turning the last line
 * of its output, a JSON object, into three rows for each program. page_section first looks for the
 * pieces the script needs, then runs it, then checks its exit status, the JSON and finally the
 * shape of the figures. Each check that fails returns the same three rows without figures and with
 * the reason as a note, so the rest of the bench goes on.
 */
#include "page_figures.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"

namespace wirebox::bench {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string source_dir = WIREBOX_SOURCE_DIR;
const std::string measure_script = source_dir + "/tests/web/measure.mjs";
const std::string floor_page = source_dir + "/bench/page_floor";
// The three goals are also written out in words in `unmeasured`, so a change here needs the same
// change there.
constexpr double size_goal_kb = 90;
constexpr double first_visit_goal = 1.3;
constexpr double click_goal_ns = 50e6;
// The measure takes about half a minute; the limit keeps a page that never draws from holding the
// bench for ever. `timeout` ends with 124 when it has to stop it.
const std::string time_limit = "900";
constexpr int timed_out = 124;

// A WIREBOX_SITE that is unset or empty falls back to the build directory in the source tree.
std::string site_dir() {
    const char* site = std::getenv("WIREBOX_SITE");
    return site && *site ? site : source_dir + "/build-web/site";
}

// Searches PATH from left to right as a shell does and returns the first executable match, or an
// empty string. An empty entry in PATH means the current directory, so it becomes "./name".
std::string on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string file = (dir.empty() ? "." : dir) + "/" + name;
        if (access(file.c_str(), X_OK) == 0) {
            return file;
        }
    }
    return "";
}

// What keeps the rows from being measured here, or nothing.
std::string missing_piece() {
    // The checks go one by one and the first missing piece is the one reported, so a user with
    // several missing meets them in turn.
    if (!fs::exists(site_dir() + "/programs.js")) {
        return "the page is not built: run ./wirebox web first";
    }
    if (on_path("node").empty()) {
        return "needs Node.js: install Debian's nodejs";
    }
    if (on_path("chromium").empty() && on_path("chromium-browser").empty()) {
        return "needs Chromium: install Debian's chromium";
    }
    if (!fs::exists(source_dir + "/tests/web/node_modules/playwright-core")) {
        return "needs the page tests' packages: run ./wirebox web-test once (or npm ci in "
               "tests/web)";
    }
    return "";
}

// Newlines at the end are dropped first, or the last line would be empty: "note\n{}\n" gives "{}".
// Text without a line break comes back whole.
std::string last_line(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n') {
        trimmed.pop_back();
    }
    const size_t start = trimmed.rfind('\n');
    return start == std::string::npos ? trimmed : trimmed.substr(start + 1);
}

// Node prints the failed line of code and a stack around its error: the error's own line says why.
std::string error_line(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Error") != std::string::npos) {
            return line;
        }
    }
    // No line names an error, so the last line is the best hint left.
    return last_line(text);
}

// A KB here is 1000 bytes, the unit of size_goal_kb: 90000 bytes become 90. A value that is not a
// number throws, and page_section catches it.
Measure kilobytes(const json& bytes) {
    return Measure{bytes.get<double>() / 1000, "KB"};
}

// Times are kept in nanoseconds, so 50 ms becomes 50e6, the same scale as click_goal_ns.
Measure milliseconds(const json& ms) {
    return Measure{ms.get<double>() * 1e6, "ns"};
}

// `at` throws when a key is missing, which page_section turns into unmeasured rows. The floor for
// the size comes from the floor page's own entry, while the floor for the click is stored with
// each program.
std::vector<FigureRow> program_rows(const json& program, const json& floor) {
    const std::string name = program.at("name");
    FigureRow size{
        name + " download, gzip -9", kilobytes(program.at("gzip")),         "floor page, gzip -9",
        kilobytes(floor.at("gzip")), {{Goal::Kind::at_most, size_goal_kb}}, ""};
    // A first visit is held against the program's own download: with 80 KB zipped it may transfer
    // up to 104 KB.
    FigureRow first_visit{name + " first visit",
                          kilobytes(program.at("firstVisit")),
                          "its download",
                          kilobytes(program.at("gzip")),
                          {{Goal::Kind::ratio_at_most, first_visit_goal}},
                          ""};
    FigureRow click{name + " click → picture",
                    milliseconds(program.at("click")),
                    "floor page",
                    milliseconds(program.at("floorClick")),
                    {{Goal::Kind::at_most, click_goal_ns}},
                    ""};
    return {size, first_visit, click};
}

// The rows with nothing measured: a goal without a figure has no unit to show, so the figure's
// words carry it.
Section unmeasured(const std::string& title, const std::string& why) {
    const auto row = [](const std::string& figure, const std::string& floor,
                        const std::string& note) {
        return FigureRow{figure, std::nullopt, floor, std::nullopt, {}, note};
    };
    // The reason stands in the first row alone, as it holds for all three.
    return {title,
            {row("each download, gzip -9, ≤90 KB", "floor page", why),
             row("first visit, ≤1.3× its download", "its download", ""),
             row("click → picture, ≤50 ms", "floor page", "")}};
}

}  // namespace

Section page_section() {
    const std::string title =
        "page: in headless Chromium, served by web/serve.mjs (medians of 9, fresh contexts)";
    if (const std::string why = missing_piece(); !why.empty()) {
        return unmeasured(title, why);
    }
    const std::string site = site_dir();
    // `timeout` gets the limit first and then the command to run.
    const ProcessResult run = run_child(
        on_path("timeout"), "", {{"WIREBOX_SITE", site}}, ChildOutput::keep, ChildInput::pipe,
        {time_limit, on_path("node"), measure_script, "--json", "--floor", floor_page, site});
    // Must come before the general check, since 124 is a non-zero status too and would be reported
    // as a plain failure.
    if (run.status == timed_out) {
        return unmeasured(title, "tests/web/measure.mjs was stopped after " + time_limit + " s");
    }
    if (run.status != 0) {
        return unmeasured(title, "tests/web/measure.mjs failed (status " +
                                     std::to_string(run.status) + "): " + error_line(run.err));
    }
    // The script's figures are its last line, so earlier output does no harm. With `false`, bad
    // JSON gives a discarded value instead of an exception, and the checks below run from left to
    // right so that `at` is reached only when "floor" exists.
    const json figures = json::parse(last_line(run.out), nullptr, false);
    if (figures.is_discarded() || !figures.contains("programs") || !figures.contains("floor") ||
        figures.at("floor").is_null()) {
        return unmeasured(title, "tests/web/measure.mjs wrote no figures: " + last_line(run.out));
    }
    Section section{title, {}};
    // A missing key or a wrong type in one program gives up the whole section: rows already
    // gathered are dropped and the unmeasured ones returned.
    try {
        for (const json& program : figures.at("programs")) {
            for (FigureRow& row : program_rows(program, figures.at("floor"))) {
                section.rows.push_back(std::move(row));
            }
        }
    } catch (const json::exception& error) {
        return unmeasured(
            title,
            std::string("tests/web/measure.mjs wrote figures of another shape: ") + error.what());
    }
    return section;
}

}  // namespace wirebox::bench
