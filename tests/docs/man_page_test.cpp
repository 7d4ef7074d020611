/*
 * Holds the built manual page against the text that --help prints, has mandoc and groff lint it,
 * and installs it into a scratch prefix where man renders it. read_page reduces the troff source
 * to headings, option tags and words, and the helpers of manual_layout.h take the same pieces from
 * the help text, so the two can be compared directly. The page and CMakeCache.txt are read from
 * the build directory, so the program must have been built first. Checks that need an external
 * program are skipped where it is not installed.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "docs/manual_layout.h"
#include "support/cli_run.h"

namespace {

const std::string generated_page = TRACKSAW_BINARY_DIR "/docs/tracksaw.1";

/// Text of a troff line without font changes and escapes; unknown escapes
/// are kept visible so that the comparison fails on them.
std::string plain(const std::string& line)
{
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A backslash that ends the line has nothing to escape and is kept as it is.
        if (line[i] != '\\' || i + 1 == line.size()) {
            out += line[i];
            continue;
        }
        const char next = line[i + 1];
        if (next == '-' || next == 'e') {
            out += next == '-' ? '-' : '\\';
            ++i;
        } else if (next == '&') {
            // The escape \& prints nothing, so both of its characters are dropped.
            ++i;
        } else if (next == 'f' && i + 2 < line.size()) {
            // Together with the loop's own step this passes three characters: \fB--quiet\fR
            // becomes --quiet. Only one-letter font names are covered; of a longer form such as
            // \f(CW the letters CW would stay in the text.
            i += 2;
        } else {
            // Only the backslash is copied here; the character after it goes through the next
            // round as ordinary text.
            out += line[i];
        }
    }
    return out;
}

// What read_page collects, in page order. A tag's text is also in words, while the arguments of
// .TH are kept out of words because they are compared one by one.
struct page_content {
    std::vector<std::string> th_args;
    std::vector<std::string> headings;
    std::vector<std::string> tags;
    std::vector<std::string> words;  // everything a reader sees, headings included
};

// Splits macro arguments at spaces, with double quotes holding an argument together: A "b c" ""
// gives A, b c and an empty argument. If a quote is not closed, substr clamps the oversized length
// and the rest of the line becomes the last argument.
std::vector<std::string> quoted_args(const std::string& text)
{
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
        } else if (text[i] == '"') {
            const std::size_t end = text.find('"', i + 1);
            args.push_back(text.substr(i + 1, end - i - 1));
            i = end == std::string::npos ? text.size() : end + 1;
        } else {
            const std::size_t end = text.find(' ', i);
            args.push_back(text.substr(i, end - i));
            i = end == std::string::npos ? text.size() : end;
        }
    }
    return args;
}

page_content read_page(const std::string& troff)
{
    page_content page;
    // Set by .TP and used up by the next text line, which is that paragraph's tag.
    bool tag_next = false;
    for (const std::string& line : split_lines(troff)) {
        if (line.rfind(".TH ", 0) == 0) {
            page.th_args = quoted_args(line.substr(4));
            continue;
        }
        std::string text;
        if (line.rfind(".SH ", 0) == 0) {
            // Quotes are not stripped here, so a heading written in quotes would keep them and
            // differ from the one in the help text.
            text = plain(line.substr(4));
            page.headings.push_back(text);
        } else if (line.rfind(".", 0) == 0) {
            // Another macro between .TP and its text cancels the wait for a tag. Text given as an
            // argument of such a macro is dropped, so it would be missing from the word
            // comparison.
            tag_next = line == ".TP";
            continue;
        } else {
            text = plain(line);
            if (tag_next)
                page.tags.push_back(text);
            tag_next = false;
        }
        for (const std::string& word : split_words(text))
            page.words.push_back(word);
    }
    return page;
}

// A set, so the order of the options and repeated names make no difference to the comparison.
std::set<std::string> names_in(const std::vector<std::string>& tags)
{
    std::set<std::string> names;
    for (const std::string& tag : tags)
        for (const std::string& name : option_names(tag))
            names.insert(name);
    return names;
}

TEST(DocsManPage, SaysWhatHelpSays)
{
    ASSERT_TRUE(file_exists(generated_page)) << generated_page << " is built with the program";
    const page_content page = read_page(read_file(generated_page));
    const cli_result help = run_cli({"--help"});
    // Printing the help ends with status 1, not 0.
    ASSERT_EQ(help.status, 1);

    EXPECT_EQ(page.headings, section_headings(help.out));
    const std::set<std::string> help_names = names_in(option_tags(help.out));
    // Two empty sets would be equal, so this keeps the next check from passing when no option was
    // found at all.
    EXPECT_FALSE(help_names.empty());
    EXPECT_EQ(names_in(page.tags), help_names);
    // Stricter than the comparison of names: the tags must agree in order and in full text,
    // argument names included.
    EXPECT_EQ(page.tags, option_tags(help.out));

    // Word for word, apart from the heading and footer lines, which become
    // the title macro.
    std::vector<std::string> lines = split_lines(help.out);
    ASSERT_GE(lines.size(), 3u);
    const std::vector<std::string> footer = split_words(lines.back());
    std::string body;
    // Starts after the heading line and stops before the footer. Because both sides are split into
    // words, line breaks and indentation may differ.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i)
        body += lines[i] + "\n";
    EXPECT_EQ(page.words, split_words(body));

    ASSERT_EQ(page.th_args.size(), 5u);
    EXPECT_EQ(page.th_args[0], "TRACKSAW");
    EXPECT_EQ(page.th_args[1], "1");
    // The footer has four words: the third is the third .TH argument, and the first two joined by
    // a space are the fourth. ASSERT guards the indexing below.
    ASSERT_EQ(footer.size(), 4u) << lines.back();
    EXPECT_EQ(page.th_args[2], footer[2]);
    EXPECT_EQ(page.th_args[3], footer[0] + " " + footer[1]);
    EXPECT_EQ(page.th_args[4], "User Commands");
}

TEST(DocsManPage, LintersFindNothing)
{
    ASSERT_TRUE(file_exists(generated_page));
    const bool mandoc = have_program("mandoc");
    const bool groff = have_program("groff");
    if (!mandoc && !groff)
        GTEST_SKIP() << "neither mandoc nor groff is installed; the page is not linted";
    std::string report;
    if (mandoc) {
        EXPECT_EQ(run_shell("mandoc -T lint '" + generated_page + "' 2>&1", &report), 0) << report;
        // A linter may print a warning and still exit with 0, so its output must be empty as well.
        EXPECT_EQ(report, "");
    }
    if (groff) {
        // The option -z suppresses the formatted page, which leaves just the warnings that -ww
        // turns on.
        EXPECT_EQ(run_shell("groff -ww -man -z '" + generated_page + "' 2>&1", &report), 0) << report;
        EXPECT_EQ(report, "");
    }
}

// Reads an entry of the form KEY:TYPE=VALUE, so CMAKE_INSTALL_MANDIR:PATH=man gives man. The value
// starts after the first equals sign and may contain more of them. A missing entry and an empty
// one both give "".
std::string cache_value(const std::string& key)
{
    for (const std::string& line : split_lines(read_file(TRACKSAW_BINARY_DIR "/CMakeCache.txt"))) {
        const std::size_t colon = line.find(':');
        const std::size_t equals = line.find('=');
        if (colon != std::string::npos && equals != std::string::npos && line.substr(0, colon) == key)
            return line.substr(equals + 1);
    }
    return "";
}

TEST(DocsManPage, IsInstalledWhereManFindsIt)
{
    if (!have_program("cmake"))
        GTEST_SKIP() << "cmake is not on PATH; installation not tested";
    std::string mandir = cache_value("CMAKE_INSTALL_MANDIR");
    if (mandir.empty())
        mandir = "share/man";
    // An absolute destination is not placed below --prefix, so installing would write outside the
    // scratch directory. The index is valid because an empty value was replaced just before.
    if (mandir[0] == '/')
        GTEST_SKIP() << "the manual directory " << mandir << " is absolute; no scratch installation";

    const scratch_dir prefix;
    std::string log;
    const std::string install =
        "cmake --install '" TRACKSAW_BINARY_DIR "' --prefix '" + prefix.path() + "' 2>&1";
    ASSERT_EQ(run_shell(install, &log), 0) << log;
    const std::string page = prefix.path() + "/" + mandir + "/man1/tracksaw.1";
    ASSERT_TRUE(file_exists(page)) << log;
    EXPECT_EQ(read_file(page), read_file(generated_page));

    if (!have_program("man"))
        GTEST_SKIP() << "man is not installed; the installed page is not rendered";
    std::string shown;
    // With cat as the pager man does not wait for a key, and the fixed width makes line breaks
    // independent of the terminal. Error output goes to a file of its own so that it can be
    // checked apart from the page.
    const std::string command = "MANPAGER=cat PAGER=cat MANWIDTH=80 man -l '" + page + "' 2>'" +
                                prefix.file("man.err") + "'";
    EXPECT_EQ(run_shell(command, &shown), 0);
    EXPECT_EQ(read_file(prefix.file("man.err")), "");
    EXPECT_NE(shown.find("NAME"), std::string::npos);
    // Found only if the name is rendered unbroken and with plain ASCII hyphens, as a reader would
    // type it.
    EXPECT_NE(shown.find("--silencethresh"), std::string::npos);
}

}  // namespace
