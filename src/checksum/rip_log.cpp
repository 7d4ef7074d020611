/*
 * Turns the bytes of a rip log into one record per track. The bytes first become plain text, which
 * is then fed line by line to a log_reader that remembers whose section it is in. A sum in a
 * section goes to that section's track, while a summary line names its track itself. The first
 * fault ends the reading and is returned with its line number instead of any tracks.
 */
#include "checksum/rip_log.h"

#include <algorithm>
#include <cstddef>
#include <map>

#include "base/cd.h"
#include "base/digits.h"

namespace {

constexpr int last_track_number = most_tracks;

// The newline is missing here because lines are already split at it; '\r' is included so that the
// end of a CR LF line is trimmed away.
bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Takes both cases; -1 marks a character that is no hex digit.
int hex_value(char c)
{
    if (is_digit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Moves s past the prefix only on a match. After a failure s is as it was, so the next prefix can
// be tried on the same view.
bool take_prefix(std::string_view& s, std::string_view prefix)
{
    if (s.substr(0, prefix.size()) != prefix)
        return false;
    s.remove_prefix(prefix.size());
    return true;
}

// True when at least one blank was taken. Callers that need a separator test the result; those
// that merely allow blanks ignore it.
bool take_blanks(std::string_view& s)
{
    const std::size_t n = s.size();
    while (!s.empty() && is_blank(s.front()))
        s.remove_prefix(1);
    return s.size() < n;
}

// A sum ends the line or is followed by a blank and a remark.
bool ends_word(std::string_view rest)
{
    return rest.empty() || is_blank(rest.front());
}

// Eight hex digits, as both rippers write a sum.
std::optional<std::uint32_t> take_sum(std::string_view& s)
{
    if (s.size() < 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const int digit = hex_value(s[i]);
        if (digit < 0)
            return std::nullopt;
        // Each digit moves the earlier ones up four bits, so eight fill the word exactly:
        // "0000001A" gives 1 * 16 + 10 = 26.
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    // A ninth hex digit makes this a longer number, which is refused rather than cut to eight. As
    // on the other failures, s has not moved yet.
    if (s.size() > 8 && hex_value(s[8]) >= 0)
        return std::nullopt;
    s.remove_prefix(8);
    return value;
}

// A track number: its digits, however many, so that a number a CD cannot
// have is refused rather than taken for a line of text.
std::string_view take_track_number(std::string_view& s)
{
    std::size_t n = 0;
    while (n < s.size() && is_digit(s[n]))
        ++n;
    const std::string_view digits = s.substr(0, n);
    s.remove_prefix(n);
    return digits;
}

// EAC's log is UTF-16 LE behind its byte-order mark; only the ASCII in it
// matters here, so every other character becomes '?'.
std::string log_text(std::string_view bytes)
{
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::string text;
        text.reserve(bytes.size() / 2);
        // Starts behind the two bytes of the mark; the test on i + 1 drops an odd byte at the end
        // instead of reading past it.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            // The low byte comes first: 41 00 gives 0x41, 'A'. A character outside the basic plane
            // is two units and so becomes two question marks.
            const unsigned unit = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
            text += unit < 0x80 ? static_cast<char>(unit) : '?';
        }
        return text;
    }
    // A UTF-8 mark left in place would stand before the first line's text and keep any prefix from
    // matching there.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    return std::string(bytes);
}

constexpr const char* not_a_sum = "a sum that is not eight hex digits";

enum class sum_kind { crc, ar_v1, ar_v2 };

const char* sum_name(sum_kind kind)
{
    switch (kind) {
    case sum_kind::crc:
        return "CRC";
    case sum_kind::ar_v1:
        return "AccurateRip v1 sum";
    case sum_kind::ar_v2:
        return "AccurateRip v2 sum";
    }
    return "sum";
}

struct found_sum {
    sum_kind kind = sum_kind::crc;
    std::uint32_t value = 0;
};

// EAC's AccurateRip result after its confidence: "[XXXXXXXX]" (the rip's own
// sum, also where the database disagrees), then "(AR v1)" or "(AR v2)"; the
// logs of releases before the second version carry no version and mean v1.
std::optional<found_sum> eac_accuraterip(std::string_view rest, const char*& fault)
{
    // The search passes over the confidence number and whatever else precedes the bracket.
    const std::size_t open = rest.find('[');
    if (open == std::string_view::npos) {
        fault = not_a_sum;
        return std::nullopt;
    }
    rest.remove_prefix(open + 1);
    const std::optional<std::uint32_t> value = take_sum(rest);
    if (!value || !take_prefix(rest, "]")) {
        fault = not_a_sum;
        return std::nullopt;
    }
    found_sum sum{sum_kind::ar_v1, *value};
    // Without a version the kind stays v1 as set above. With one, the text five characters on,
    // past "(AR v", must begin with "2)" or "1)".
    const std::size_t version = rest.rfind("(AR v");
    if (version != std::string_view::npos) {
        std::string_view v = rest.substr(version + 5);
        if (take_prefix(v, "2)"))
            sum.kind = sum_kind::ar_v2;
        else if (!take_prefix(v, "1)"))
            fault = "an AccurateRip result of an unknown version";
    }
    // The sum is returned even when fault has been set, so a caller has to test fault before it
    // uses the sum, as read_line and summary_line do.
    return sum;
}

// A line that gives a sum of the track whose section it stands in.
std::optional<found_sum> section_sum(std::string_view line, const char*& fault)
{
    std::string_view rest = line;
    if (take_prefix(rest, "Copy CRC") && take_blanks(rest)) {
        const std::optional<std::uint32_t> value = take_sum(rest);
        if (!value || !ends_word(rest))
            fault = not_a_sum;
        return value ? std::optional<found_sum>({sum_kind::crc, *value}) : std::nullopt;
    }
    // Start again from the whole line: the attempt above may have taken "Copy CRC" off and then
    // failed for want of a blank.
    rest = line;
    if (take_prefix(rest, "Accurately ripped (confidence") ||
        take_prefix(rest, "Cannot be verified as accurate (confidence"))
        return eac_accuraterip(rest, fault);
    // XLD: "KEY   : XXXXXXXX", where the key stands alone (not "(skip zero)").
    static constexpr struct {
        std::string_view key;
        sum_kind kind;
    } xld_keys[] = {
        {"CRC32 hash", sum_kind::crc},
        {"AccurateRip v1 signature", sum_kind::ar_v1},
        {"AccurateRip v2 signature", sum_kind::ar_v2},
        {"AccurateRip signature", sum_kind::ar_v1},  // releases before the second version
    };
    // A key must be followed by a colon, with or without blanks between. "CRC32 hash (skip zero) :
    // ..." matches the first key but then meets "(", so it is passed over and gives no sum.
    for (const auto& key : xld_keys) {
        rest = line;
        if (!take_prefix(rest, key.key))
            continue;
        take_blanks(rest);
        if (!take_prefix(rest, ":"))
            continue;
        take_blanks(rest);
        const std::optional<std::uint32_t> value = take_sum(rest);
        if (!value || !ends_word(rest))
            fault = not_a_sum;
        return value ? std::optional<found_sum>({key.kind, *value}) : std::nullopt;
    }
    // No sum and no fault: the caller treats the line as ordinary text.
    return std::nullopt;
}

// What is carried from one line to the next. A method that returns false has filled in error, and
// reading must stop there.
struct log_reader {
    // Ordered by number, which makes the result ascend whatever the order in the log.
    std::map<int, logged_track> tracks;
    // Kept apart from tracks because a summary line also makes a track record, without opening a
    // section.
    std::map<int, bool> has_section;
    int section = 0;  // the track whose section this is, 0 outside one
    rip_log_error error;

    // Finds the track's record or makes it. Valid numbers start at 1, so a number of 0 marks a new
    // record; later mentions leave the first line number alone.
    logged_track& track(int number, int line)
    {
        logged_track& t = tracks[number];
        if (t.number == 0) {
            t.number = number;
            t.line = line;
        }
        return t;
    }

    bool fail(int line, std::string text)
    {
        error = {line, std::move(text)};
        return false;
    }

    // The same sum may come twice, say in a section and again in a summary. Only a value that
    // differs from the stored one is a fault.
    bool note(int number, int line, const found_sum& sum)
    {
        logged_track& t = track(number, line);
        std::optional<std::uint32_t>& slot =
            sum.kind == sum_kind::crc ? t.crc : sum.kind == sum_kind::ar_v1 ? t.ar_v1 : t.ar_v2;
        if (slot && *slot != sum.value)
            return fail(line, std::string("a second, different ") + sum_name(sum.kind) + " for track " +
                                  std::to_string(number));
        slot = sum.value;
        return true;
    }

    bool read_line(std::string_view raw, int line)
    {
        const std::string_view text = trim(raw);
        if (text.empty())
            return true;
        std::string_view rest = text;
        if (take_prefix(rest, "Track") && take_blanks(rest)) {
            const std::string_view digits = take_track_number(rest);
            // Without digits, "Track" is just the first word of some other line, which goes on to
            // the tests below.
            if (!digits.empty()) {
                const int number = small_number(digits, last_track_number);
                // Refusing 0 also keeps it free to mean "outside a section".
                if (number < 1)
                    return fail(line, "track number " + std::string(digits) + " is not 1 to 99");
                // The line was trimmed, so nothing after the digits means that it is the heading
                // of a section.
                if (rest.empty())
                    return open_section(number, line);
                // EAC's AccurateRip summary of an image: "Track  1  accurately ripped ...".
                take_blanks(rest);
                return summary_line(number, rest, line);
            }
        }
        const char* fault = nullptr;
        const std::optional<found_sum> sum = section_sum(text, fault);
        if (fault != nullptr)
            return fail(line, fault);
        // Outside a section a sum belongs to no track and is passed over. This return comes before
        // the margin test below, so a sum line at the left margin does not end its section.
        if (sum)
            return section == 0 || note(section, line, *sum);
        // A heading at the left margin ends the section.
        if (!is_blank(raw.front()))
            section = 0;
        return true;
    }

    bool open_section(int number, int line)
    {
        if (has_section[number])
            return fail(line, "a second section for track " + std::to_string(number));
        has_section[number] = true;
        // Makes the record at once, so a track whose section gives no sums still appears in the
        // result.
        track(number, line);
        section = number;
        return true;
    }

    bool summary_line(int number, std::string_view rest, int line)
    {
        // A summary line stands outside the sections; without this, a sum further down would be
        // credited to the track of the last one.
        section = 0;
        const char* fault = nullptr;
        std::optional<found_sum> sum;
        if (take_prefix(rest, "accurately ripped (confidence") ||
            take_prefix(rest, "cannot be verified as accurate (confidence"))
            sum = eac_accuraterip(rest, fault);
        else if (rest.substr(0, 1) == ":")
            return true;  // XLD's summary says how its sums compare, and gives none
        else if (rest != "not present in AccurateRip database")
            return true;
        if (fault != nullptr)
            return fail(line, fault);
        // A track that is not in the database gets here too: it is recorded, with no sum to note.
        track(number, line);
        return !sum || note(number, line, *sum);
    }
};

}  // namespace

rip_log_result read_rip_log(std::string_view bytes)
{
    const std::string text = log_text(bytes);
    log_reader reader;
    int line = 0;
    // With <=, a text that ends in a newline yields one last empty line, which read_line accepts.
    // at then becomes size + 1 and the loop ends.
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        ++line;
        if (!reader.read_line(std::string_view(text).substr(at, end - at), line))
            return {false, {}, reader.error};
        at = end + 1;
    }
    rip_log_result result;
    for (const auto& [number, track] : reader.tracks)
        result.tracks.push_back(track);
    if (result.tracks.empty())
        return {false, {}, {0, "no tracks: not a log of EAC or XLD"}};
    result.ok = true;
    return result;
}
