#pragma once
// Reading and writing the chart library's XML files (settings and layouts):
// UTF-8, root "root", values as attributes, Booleans "-1"/"0".
//
// Readers find an element by a depth-first search of the subtree below the
// element at hand (first match, names compared without regard to ASCII case),
// take the first attribute of a name (also without regard to case) and read a
// missing attribute as empty text. Writers always append.
//
// Names that are not valid XML names (blanks, parentheses, a leading digit)
// are written with each offending character as "_xHHHH_" (its UTF-16 code
// unit in hex) and decoded on read, so every file stays well-formed.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pugixml.hpp>

namespace kivxml {

// ASCII upper-casing; other bytes are kept, so Korean compares exactly.
std::string UpperAscii(std::string_view s);
bool SameText(std::string_view a, std::string_view b);

std::string EncodeName(std::string_view name);
std::string DecodeName(std::string_view name);

// First element below aNode (not aNode itself), depth first, whose name
// matches without regard to case; empty node when none.
pugi::xml_node FindNode(pugi::xml_node aNode, std::string_view name);

// The elements below aNode that FindNode would find for prefix + i, for
// every i from 0 to count - 1 that has one, in order of i. One walk of the
// subtree, so a count far beyond the elements there costs nothing.
std::vector<std::pair<int, pugi::xml_node>> FindIndexedNodes(pugi::xml_node aNode, std::string_view prefix,
                                                             int count);

// First attribute of that name on aNode, without regard to case.
pugi::xml_attribute FindAttr(pugi::xml_node aNode, std::string_view name);
// The attribute's text; empty when missing.
std::string ReadAttr(pugi::xml_node aNode, std::string_view name);

// Conversions of attribute text. Missing or unreadable text gives nullopt.
std::optional<long long> TextToInt(std::string_view text);
std::optional<double> TextToFloat(std::string_view text);
// A number is true when not 0; "true" and "false" in any case.
std::optional<bool> TextToBool(std::string_view text);

std::string BoolToText(bool value); // "-1" or "0"
// Shortest general form, at most 15 significant digits, "." separator.
std::string FloatToText(double value);

int ReadInt(pugi::xml_node aNode, std::string_view name, int absent);
double ReadFloat(pugi::xml_node aNode, std::string_view name, double absent);
bool ReadBool(pugi::xml_node aNode, std::string_view name, bool absent);

// Append an attribute (never replaces one of the same name).
void WriteText(pugi::xml_node aNode, std::string_view name, std::string_view value);
void WriteInt(pugi::xml_node aNode, std::string_view name, long long value);
void WriteFloat(pugi::xml_node aNode, std::string_view name, double value);
void WriteBool(pugi::xml_node aNode, std::string_view name, bool value);

// Append a child element.
pugi::xml_node AppendNode(pugi::xml_node aNode, std::string_view name);

// A new document with the root element "root".
pugi::xml_node NewDocument(pugi::xml_document& doc);
// The document as the chart library writes its files: UTF-8 declaration,
// elements indented by two blanks, one element per line.
std::string DocumentText(const pugi::xml_document& doc);

} // namespace kivxml
