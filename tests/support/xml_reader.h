#pragma once

#include <string>
#include <utility>
#include <vector>

/// An element of a parsed XML document.
struct xml_element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;  // values with entities decoded
    std::string text;  // the character data directly inside, decoded
    std::vector<xml_element> children;

    /// The attribute's value, or nullptr.
    const std::string* attribute(const std::string& attribute_name) const;
};

struct xml_document {
    bool ok = false;
    std::string error;  // where and why, when not ok
    xml_element root;
};

/// A small well-formedness check and reader: an optional declaration, comments,
/// one root element, attributes in either quote, the five named entities and
/// character references. Anything else (a doctype, CDATA, a stray '<' or '&',
/// tags that do not match, a repeated attribute) makes it not ok.
xml_document parse_xml(const std::string& text);

/// The element and all below it, in document order.
std::vector<const xml_element*> all_elements(const xml_element& root);

/// The attribute as a number; a missing one fails the test and gives -1.
double number(const xml_element& e, const char* attribute);
/// The elements called `name` whose class attribute is `cls`, in document order.
std::vector<const xml_element*> with_class(const xml_element& root, const std::string& name, const std::string& cls);
