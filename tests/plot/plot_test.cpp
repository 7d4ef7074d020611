/*
 * Draws silence plots as SVG text, parses them back as XML and compares the coordinates, labels
 * and path strokes with values worked out here. One album is built, planned and drawn on first use
 * and then shared read-only by several tests, while the column and empty-input tests fill in small
 * plans by hand. The expected positions come from x_of and y_of, which restate the mapping apart
 * from the plotting code, so a change of plot size or scale must be made in both places. The last
 * two tests pass the same text to outside programs and skip themselves where these are not
 * installed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "plot/plot.h"
#include "silence/track_plan.h"
#include "support/albums.h"
#include "support/cli_run.h"
#include "support/run_messages.h"
#include "support/xml_reader.h"

namespace {

// The three stages of one plot: the values kept per sector, the plan made from them and the SVG
// drawn from both. They are kept together so that a test can work out an expected position from
// the very plan that was drawn.
struct plotted {
    kept_values kept;
    track_plan plan;
    std::string svg;
};

// The album with every gap kind and fade-outs, cut at the threshold found from it.
const plotted& album_plot()
{
    // Building the album is done once per test process, and the reference returned stays valid
    // until the process ends. Inside, the order is fixed: the plan needs the values, and the
    // drawing needs both.
    static const plotted p = [] {
        plotted q;
        // The layout is picked by its exact name. If no layout has that name, q.kept keeps its
        // default state and the tests below lose their input, so a rename in test_albums() must be
        // repeated here.
        for (const album_layout& s : test_albums())
            if (s.name == "every gap kind, fade-outs")
                q.kept = album_values(build_album(s));
        track_request r;
        r.auto_threshold = true;
        q.plan = plan_tracks(q.kept, r);
        q.svg = silence_plot_svg(q.kept.values, q.plan);
        return q;
    }();
    return p;
}

// The mapping, from the plot's size: 1520 pixels of time, a log scale of 320
// pixels from 0 at y = 360 to 32768 at y = 40.
double x_of(std::uint64_t sector, std::uint64_t sectors)
{
    // Sector 0 lands at 60 and the end of the input at 1580; half way is 60 + 760 = 820. The total
    // must not be zero, since 0 / 0 gives NaN, so the test with empty input compares with 60
    // directly.
    return 60 + 1520.0 * static_cast<double>(sector) / static_cast<double>(sectors);
}
double y_of(unsigned value)
{
    // Adding 1 keeps the logarithm finite for digital zero: value 0 gives log(1) = 0 and so y =
    // 360, while 32768 gives a quotient of 1 and so y = 40. Louder values have a smaller y.
    return 360 - 320 * std::log(1.0 + value) / std::log(32769.0);
}

TEST(SilencePlot, CutsAndThresholdWhereTheyBelong)
{
    const plotted& p = album_plot();
    ASSERT_EQ(p.plan.cuts.size(), 6u) << "five tracks";
    const xml_document doc = parse_xml(p.svg);
    ASSERT_TRUE(doc.ok) << doc.error;
    EXPECT_EQ(doc.root.name, "svg");
    EXPECT_EQ(number(doc.root, "width"), 1600);
    EXPECT_EQ(number(doc.root, "height"), 400);

    const std::uint64_t sectors = p.kept.values.size();
    const auto cuts = with_class(doc.root, "line", "cut");
    // Six cuts bound five tracks, so five lines are due. This must be an ASSERT, because the loop
    // below indexes both lists with the same k.
    ASSERT_EQ(cuts.size(), p.plan.cuts.size() - 1) << "every cut but the input's end";
    for (std::size_t k = 0; k < cuts.size(); ++k) {
        SCOPED_TRACE("cut " + std::to_string(k));
        const double x = x_of(p.plan.cuts[k], sectors);
        // The tolerance accepts a coordinate rounded to one decimal place, which is at most 0.05
        // off, with a little slack for floating point.
        EXPECT_NEAR(number(*cuts[k], "x1"), x, 0.051);
        EXPECT_NEAR(number(*cuts[k], "x2"), x, 0.051);
        EXPECT_NEAR(number(*cuts[k], "y1"), 40, 0.051);
        EXPECT_NEAR(number(*cuts[k], "y2"), 360, 0.051);
    }
    const auto labels = with_class(doc.root, "text", "track");
    ASSERT_EQ(labels.size(), cuts.size());
    for (std::size_t k = 0; k < labels.size(); ++k) {
        EXPECT_EQ(labels[k]->text, std::to_string(k + 1));
        EXPECT_NEAR(number(*labels[k], "x"), x_of(p.plan.cuts[k], sectors) + 3, 0.11) << "beside its line";
    }

    const auto thresholds = with_class(doc.root, "line", "threshold");
    ASSERT_GE(thresholds.size(), 1u);
    const xml_element& t = *thresholds.back();  // the first is the legend's sample
    EXPECT_NEAR(number(t, "y1"), y_of(p.plan.threshold), 0.051);
    EXPECT_NEAR(number(t, "y2"), y_of(p.plan.threshold), 0.051);
    EXPECT_NEAR(number(t, "x1"), 60, 0.051);
    EXPECT_NEAR(number(t, "x2"), 1580, 0.051);
    const auto threshold_labels = with_class(doc.root, "text", "threshold-label");
    ASSERT_EQ(threshold_labels.size(), 1u);
    EXPECT_EQ(threshold_labels[0]->text,
              "threshold " + std::to_string(p.plan.threshold) + " (auto, " + expected_level(p.plan.threshold) + ")");

    // The noise floor: the quietest noise of the album's gaps, white noise at
    // -70 dB (a mean deviation near 8), under the threshold.
    ASSERT_TRUE(p.plan.floor.found);
    const unsigned floor = p.plan.floor.floor;
    EXPECT_NEAR(floor, 8, 1);
    const auto floors = with_class(doc.root, "line", "floor");
    ASSERT_EQ(floors.size(), 2u) << "the legend's sample and the floor";
    EXPECT_NEAR(number(*floors[1], "y1"), y_of(floor), 0.051);
    EXPECT_NEAR(number(*floors[1], "y2"), y_of(floor), 0.051);
    const auto floor_labels = with_class(doc.root, "text", "floor-label");
    ASSERT_EQ(floor_labels.size(), 1u);
    EXPECT_EQ(floor_labels[0]->text, "noise floor " + std::to_string(floor) + " (" + expected_level(floor) + ")");

    // Each sound interval shaded over its sectors.
    const auto shades = with_class(doc.root, "rect", "sound");
    ASSERT_EQ(shades.size(), p.plan.intervals.size() + 1) << "and the legend's sample";
    for (std::size_t k = 0; k < p.plan.intervals.size(); ++k) {
        const double x1 = x_of(p.plan.intervals[k].start, sectors);
        const double x2 = x_of(p.plan.intervals[k].end, sectors);
        // The legend's sample comes first in the document, so interval k is rectangle k + 1. The
        // width spans end minus start sectors, which makes the end of an interval exclusive. It
        // gets twice the tolerance because both edges may be rounded, each by up to 0.05.
        EXPECT_NEAR(number(*shades[k + 1], "x"), x1, 0.051);
        EXPECT_NEAR(number(*shades[k + 1], "width"), x2 - x1, 0.11);
    }
}

TEST(SilencePlot, SelfContainedAndDeterministic)
{
    const plotted& p = album_plot();
    const xml_document doc = parse_xml(p.svg);
    ASSERT_TRUE(doc.ok) << doc.error;
    // A list of what is permitted, so that a new kind of element, such as an image or a script,
    // fails until it is added here on purpose.
    const std::vector<std::string> allowed{"svg", "style", "rect", "line", "text", "path"};
    for (const xml_element* e : all_elements(doc.root)) {
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), e->name), allowed.end()) << e->name;
        for (const auto& [k, v] : e->attributes) {
            // Searching for a part of the name also catches a prefixed form such as xlink:href.
            EXPECT_EQ(k.find("href"), std::string::npos) << "a reference in " << e->name;
            EXPECT_EQ(v.find("url("), std::string::npos) << "a reference in " << e->name;
        }
    }
    // The namespace name is the one URI allowed: it names, it does not fetch.
    std::string rest = p.svg;
    const std::string ns = "xmlns=\"http://www.w3.org/2000/svg\"";
    ASSERT_NE(rest.find(ns), std::string::npos);
    // Just the first occurrence is taken out, so a second use of the namespace address would still
    // be caught by the search for "http:" below.
    rest.erase(rest.find(ns), ns.size());
    for (const char* outside : {"@import", "@font-face", "url(", "<script", "http:", "https:", "file:", "xmlns:"})
        EXPECT_EQ(rest.find(outside), std::string::npos) << outside;
    // Drawing again from the same values and plan must give the same bytes, which rules out
    // anything in the text that varies from call to call.
    EXPECT_EQ(silence_plot_svg(p.kept.values, p.plan), p.svg);
    // Spread over 1520 columns, the limit leaves about 52 bytes for each, the fixed parts of the
    // plot included.
    EXPECT_LT(p.svg.size(), 80000u) << "a column is one short path step";
}

// The path's strokes: x, top y, bottom y.
struct stroke {
    double x, top, bottom;
};

// Reads path data such as "M60.5 39.5V360.5" into {60.5, 39.5, 360.5}, one entry per M. Anything
// but exactly one path of class "values" gives an empty list, and reading stops at the first
// stroke of another form. Callers therefore check the number of strokes before they trust the
// list.
std::vector<stroke> strokes(const xml_element& root)
{
    const auto paths = with_class(root, "path", "values");
    std::vector<stroke> out;
    if (paths.size() != 1)
        return out;
    const std::string& d = *paths[0]->attribute("d");
    const char* c = d.c_str();
    while (*c == 'M') {
        stroke s{};
        char* end = nullptr;
        s.x = std::strtod(c + 1, &end);
        s.top = std::strtod(end, &end);
        if (*end != 'V')
            break;
        s.bottom = std::strtod(end + 1, &end);
        out.push_back(s);
        // The next M has to follow the bottom value directly; any other character ends the loop.
        c = end;
    }
    return out;
}

TEST(SilencePlot, ColumnsShowTheLeastAndGreatestValue)
{
    // More sectors than columns: a column of 2 or 3 sectors of which one is loud.
    std::vector<std::uint16_t> many(3040 + 17, 10);
    // With 3057 sectors on 1520 columns, sector 2001 falls into two columns. Column 994 covers
    // sectors 1999 to 2001 and shows the loud value alone; column 995 covers 2001 to 2003 and must
    // show both the loud value and the zero.
    many[2001] = 20000;
    many[2002] = 0;
    track_plan plan;
    plan.threshold = 50;
    plan.cuts = {0, many.size()};
    const xml_document doc = parse_xml(silence_plot_svg(many, plan));
    ASSERT_TRUE(doc.ok) << doc.error;
    const std::vector<stroke> s = strokes(doc.root);
    ASSERT_EQ(s.size(), 1520u);
    for (std::size_t c = 0; c < s.size(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_NEAR(s[c].x, 60.5 + static_cast<double>(c), 0.051);
        // The sectors that overlap column c.
        const std::size_t lo = c * many.size() / 1520;
        // Adding 1519 before the division rounds up, so a sector that reaches into the column by a
        // fraction still counts. For column 994 the exact end is 2001.1, which gives hi = 2002,
        // one past the last sector.
        const std::size_t hi = ((c + 1) * many.size() + 1519) / 1520;
        const bool loud = lo <= 2001 && 2001 < hi;
        const bool zero = lo <= 2002 && 2002 < hi;
        // A stroke reaches half a pixel beyond its values at both ends. Where the least and
        // greatest value are equal it is still one pixel long, instead of vanishing.
        EXPECT_NEAR(s[c].top, y_of(loud ? 20000 : 10) - 0.5, 0.051);
        EXPECT_NEAR(s[c].bottom, y_of(zero ? 0 : 10) + 0.5, 0.051);
    }

    // Fewer sectors than columns: each sector spans its own pixels.
    std::vector<std::uint16_t> few(10, 0);
    few[3] = 30000;
    plan.cuts = {0, 10};
    const xml_document small = parse_xml(silence_plot_svg(few, plan));
    ASSERT_TRUE(small.ok) << small.error;
    const std::vector<stroke> f = strokes(small.root);
    ASSERT_EQ(f.size(), 1520u);
    for (std::size_t c = 0; c < f.size(); ++c) {
        // Ten sectors get 152 columns each, so sector 3 fills columns 456 to 607 and its
        // neighbours must stay at zero right up to those edges.
        const bool inside = c >= 456 && c < 608;  // 1520 * 3 / 10 to 1520 * 4 / 10
        EXPECT_NEAR(f[c].top, y_of(inside ? 30000 : 0) - 0.5, 0.051) << c;
    }
}

TEST(SilencePlot, EmptyInputAndATrackListOfOne)
{
    track_plan plan;
    plan.threshold = 10;
    // The start and the end coincide, so there is no time to spread over the width. The drawing
    // has to cope with a total of zero sectors.
    plan.cuts = {0, 0};
    const xml_document doc = parse_xml(silence_plot_svg({}, plan));
    ASSERT_TRUE(doc.ok) << doc.error;
    EXPECT_TRUE(strokes(doc.root).empty());
    const auto cuts = with_class(doc.root, "line", "cut");
    ASSERT_EQ(cuts.size(), 1u) << "track 1 starts at the left edge";
    EXPECT_NEAR(number(*cuts[0], "x1"), 60, 0.051);
    // No floor found: the legend alone shows one. A given threshold has its level.
    EXPECT_EQ(with_class(doc.root, "line", "floor").size(), 1u);
    EXPECT_TRUE(with_class(doc.root, "text", "floor-label").empty());
    const auto labels = with_class(doc.root, "text", "threshold-label");
    ASSERT_EQ(labels.size(), 1u);
    // The level is 20 * log10(10 / 32768) = -70.3 dB. The word "auto" is missing because this plan
    // was filled in by hand.
    EXPECT_EQ(labels[0]->text, "threshold 10 (-70.3 dB)");
    // Threshold 0, only digital zero silent, has no level.
    plan.threshold = 0;
    const auto zero_doc = parse_xml(silence_plot_svg({}, plan));
    const auto zero = with_class(zero_doc.root, "text", "threshold-label");
    ASSERT_EQ(zero.size(), 1u);
    EXPECT_EQ(zero[0]->text, "threshold 0");
}

TEST(SilencePlot, TimeAxisInMinutesAndSeconds)
{
    const plotted& p = album_plot();
    const xml_document doc = parse_xml(p.svg);
    ASSERT_TRUE(doc.ok) << doc.error;
    // 56 seconds: a label every 5 seconds, from 0:00 to 0:55.
    ASSERT_EQ(p.kept.values.size() / 75, 56u);
    std::vector<std::string> labels;
    for (const xml_element* e : with_class(doc.root, "text", "xlabel"))
        labels.push_back(e->text);
    ASSERT_EQ(labels.size(), 12u);
    for (std::size_t k = 0; k < 12; ++k) {
        const std::size_t s = 5 * k;
        EXPECT_EQ(labels[k], "0:" + std::string(s < 10 ? "0" : "") + std::to_string(s));
    }
}

TEST(SilencePlot, PythonReadsItAsXml)
{
    if (!have_program("python3"))
        GTEST_SKIP() << "python3 is not installed";
    const scratch_dir dir;
    write_file(dir.file("plot.svg"), album_plot().svg);
    std::string out;
    const int status = run_shell("python3 -c \"import sys, xml.etree.ElementTree as t; "
                                 "r = t.parse(sys.argv[1]).getroot(); "
                                 "print(r.tag, sum(1 for e in r.iter() if e.get('class') == 'cut'))\" " +
                                     dir.file("plot.svg") + " 2>&1",
                                 &out);
    EXPECT_EQ(status, 0) << out;
    // ElementTree writes the namespace in braces before the tag. Standard error is merged into the
    // output, so a warning would fail this comparison as well.
    EXPECT_EQ(out, "{http://www.w3.org/2000/svg}svg " + std::to_string(album_plot().plan.cuts.size() - 1) + "\n");
}

TEST(SilencePlot, RsvgRendersIt)
{
    if (!have_program("rsvg-convert"))
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    const scratch_dir dir;
    write_file(dir.file("plot.svg"), album_plot().svg);
    std::string out;
    const int status =
        run_shell("rsvg-convert -o " + dir.file("plot.png") + " " + dir.file("plot.svg") + " 2>&1", &out);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, "") << "no warnings";
    const std::string png = read_file(dir.file("plot.png"));
    // The signature takes 8 bytes, then come the chunk's length, its name at 12, the width at 16
    // and the height at 20. The first 24 bytes are therefore enough for the checks below.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const auto be32 = [&](std::size_t at) {
        // Each byte goes through unsigned char first, because plain char may be signed. The height
        // 400 is stored as 00 00 01 90, and a negative 0x90 would widen to 0xFFFFFF90 and spoil
        // the upper bytes.
        return static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24 |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16 |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8 |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
    };
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(be32(16), 1600u);
    EXPECT_EQ(be32(20), 400u);
    // When the variable is set, its value is used as the path for a copy of the picture, to be
    // looked at after the run.
    if (const char* keep = std::getenv("TRACKSAW_KEEP_PLOT"))
        write_file(keep, png);
}

}  // namespace
