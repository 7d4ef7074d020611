/*
 * Parses a small subset of XML by recursive descent into a tree of xml_element values and offers
 * lookups over that tree. A reader walks the text with one cursor, and each parsing method leaves
 * it just past what it consumed, so the order of calls mirrors the grammar. A violation throws,
 * and parse_xml turns that into an error text. The lookups return pointers into the tree, so it
 * must outlive their results.
 */
#include "support/xml_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace {

// Holds the text by reference, so the string must outlive the reader.
struct reader {
    const std::string& s;
    std::size_t at = 0;

    [[noreturn]] void fail(const std::string& why) const
    {
        throw std::runtime_error("at byte " + std::to_string(at) + ": " + why);
    }
    // At the end of the text compare sees an empty remainder and gives no match, so callers need
    // no bounds check first.
    bool starts(const char* word) const { return s.compare(at, std::char_traits<char>::length(word), word) == 0; }
    void expect(const char* word)
    {
        if (!starts(word))
            fail(std::string("expected ") + word);
        at += std::char_traits<char>::length(word);
    }
    void skip_space()
    {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r'))
            ++at;
    }
    // ASCII names alone are accepted; a name starting with a byte above 127 fails.
    static bool name_start(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; }
    static bool name_char(char c) { return name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
    std::string name()
    {
        if (at >= s.size() || !name_start(s[at]))
            fail("expected a name");
        const std::size_t from = at;
        while (at < s.size() && name_char(s[at]))
            ++at;
        return s.substr(from, at - from);
    }
    // After '&': one entity or character reference, appended as UTF-8.
    void entity(std::string& out)
    {
        const std::size_t end = s.find(';', at);
        // A reference may have at most ten characters before its ';', so a stray '&' isn't paired
        // with a semicolon far away.
        if (end == std::string::npos || end - at > 10)
            fail("unterminated entity");
        const std::string e = s.substr(at, end - at);
        at = end + 1;
        if (e == "lt") out += '<';
        else if (e == "gt") out += '>';
        else if (e == "amp") out += '&';
        else if (e == "quot") out += '"';
        else if (e == "apos") out += '\'';
        else if (e.size() > 1 && e[0] == '#') {
            const bool hex = e[1] == 'x';
            char* stop = nullptr;
            const std::string digits = e.substr(hex ? 2 : 1);
            const unsigned long c = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
            // strtoul stops at the first character that is no digit of the base, so anything left
            // over, as in "#12z", is refused.
            if (digits.empty() || *stop != '\0' || c == 0 || c > 0x10FFFF)
                fail("bad character reference");
            // The value's size picks one to four UTF-8 bytes: "#x20AC" is below 0x10000 and
            // becomes E2 82 AC.
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else if (c < 0x800) {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                out += static_cast<char>(0xE0 | (c >> 12));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                out += static_cast<char>(0xF0 | (c >> 18));
                out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        } else {
            fail("unknown entity &" + e + ";");
        }
    }
    void misc()
    {
        for (;;) {
            skip_space();
            if (starts("<!--")) {
                // The search starts after the four opening characters, so the dashes of "<!-->"
                // can't also close the comment.
                const std::size_t end = s.find("-->", at + 4);
                if (end == std::string::npos)
                    fail("unterminated comment");
                at = end + 3;
            } else {
                return;
            }
        }
    }
    xml_element element()
    {
        xml_element e;
        expect("<");
        e.name = name();
        for (;;) {
            // Remembered to tell whether any space was skipped: a tag may end without it, but
            // a="1"b="2" is refused.
            const std::size_t before = at;
            skip_space();
            if (starts("/>")) {
                at += 2;
                return e;
            }
            if (starts(">")) {
                ++at;
                break;
            }
            if (at == before)
                fail("expected space before an attribute");
            std::string key = name();
            for (const auto& [k, v] : e.attributes)
                if (k == key)
                    fail("repeated attribute " + key);
            skip_space();
            expect("=");
            skip_space();
            if (at >= s.size() || (s[at] != '"' && s[at] != '\''))
                fail("unquoted attribute value");
            const char quote = s[at++];
            std::string value;
            while (at < s.size() && s[at] != quote) {
                if (s[at] == '<')
                    fail("'<' in an attribute value");
                if (s[at] == '&') {
                    ++at;
                    entity(value);
                } else {
                    value += s[at++];
                }
            }
            // The loop above also stops at the end of the text, and then this reports the missing
            // quote.
            expect(quote == '"' ? "\"" : "'");
            e.attributes.emplace_back(std::move(key), std::move(value));
        }
        for (;;) {
            if (at >= s.size())
                fail("unclosed element " + e.name);
            // End tags, comments and unsupported markup are tested before the plain '<', which
            // would otherwise take them for a child.
            if (starts("</")) {
                at += 2;
                if (name() != e.name)
                    fail("mismatched end tag for " + e.name);
                skip_space();
                expect(">");
                return e;
            }
            if (starts("<!--")) {
                misc();
                continue;
            }
            if (starts("<!") || starts("<?"))
                fail("unsupported markup");
            if (s[at] == '<') {
                // The recursive call returns with the cursor past the child's end tag, and this
                // element's content goes on from there.
                e.children.push_back(element());
            } else if (s[at] == '&') {
                ++at;
                // Text on both sides of a child is joined: "a<b/>c" gives "ac".
                entity(e.text);
            } else if (s[at] == '>' && at >= 2 && s.compare(at - 2, 2, "]]") == 0) {
                fail("']]>' in text");
            } else {
                e.text += s[at++];
            }
        }
    }
};

void collect(const xml_element& e, std::vector<const xml_element*>& out)
{
    // The element goes in before its children, which gives document order.
    out.push_back(&e);
    for (const xml_element& c : e.children)
        collect(c, out);
}

}  // namespace

const std::string* xml_element::attribute(const std::string& attribute_name) const
{
    for (const auto& [k, v] : attributes)
        if (k == attribute_name)
            return &v;
    return nullptr;
}

xml_document parse_xml(const std::string& text)
{
    xml_document doc;
    reader r{text};
    try {
        // The cursor is at 0 here, so a declaration is accepted at the very start alone; after a
        // leading space it fails as an element without a name.
        if (r.starts("<?xml")) {
            const std::size_t end = text.find("?>");
            if (end == std::string::npos)
                r.fail("unterminated declaration");
            r.at = end + 2;
        }
        r.misc();
        doc.root = r.element();
        r.misc();
        if (r.at != text.size())
            r.fail("content after the root element");
        // Reached after all checks, so a failure at any point leaves ok false. Content after the
        // root is such a failure, though root is filled by then.
        doc.ok = true;
    } catch (const std::runtime_error& e) {
        doc.error = e.what();
    }
    return doc;
}

std::vector<const xml_element*> all_elements(const xml_element& root)
{
    std::vector<const xml_element*> out;
    collect(root, out);
    return out;
}

double number(const xml_element& e, const char* attribute)
{
    const std::string* v = e.attribute(attribute);
    // EXPECT_NE records the failure and lets the function go on, hence the null check in the
    // return.
    EXPECT_NE(v, nullptr) << e.name << " has no " << attribute;
    return v == nullptr ? -1 : std::strtod(v->c_str(), nullptr);
}

std::vector<const xml_element*> with_class(const xml_element& root, const std::string& name, const std::string& cls)
{
    std::vector<const xml_element*> found;
    for (const xml_element* e : all_elements(root))
        if (e->name == name && e->attribute("class") != nullptr && *e->attribute("class") == cls)
            found.push_back(e);
    return found;
}
