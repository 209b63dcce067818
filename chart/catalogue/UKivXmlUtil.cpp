/*
 * Converts between the chart library's XML files and plain values. Every name passes through
 * EncodeName before it is searched for or written, so lookups compare against the escaped form
 * stored in the file, and DecodeName turns such a name back into UTF-8. Searches walk the subtree
 * with nextBelow, which needs no stack, and compare names with SameText. The TextTo functions
 * parse attribute text, the Read functions wrap them with a fallback value, and the Write
 * functions produce text those parsers read back. NewDocument starts a file with its declaration
 * and root, and DocumentText gives its indented text.
 */
#include "UKivXmlUtil.h"

#include "platform/text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <sstream>

namespace kivxml {

namespace {

// True for the characters an XML name may begin with: ASCII letters, underscore and the listed
// Unicode ranges. Digits, '-' and '.' are left to isNameChar, so a leading digit is escaped.
bool isStartChar(std::uint32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6)
        || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
        || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F)
        || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
        || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(std::uint32_t c)
{
    return isStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
        || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Decodes one UTF-8 sequence at s[i]; an invalid byte is returned as itself
// with length 1 and flagged.
std::uint32_t nextCodePoint(std::string_view s, std::size_t& i, bool& valid)
{
    // A lead byte sets the length and its payload bits, and each continuation byte adds six bits:
    // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9 and advances i by 2.
    const auto b0 = static_cast<unsigned char>(s[i]);
    valid = true;
    int len = 0;
    std::uint32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    }
    // An unknown lead byte, or a sequence cut off by the end of s, consumes one byte only, so the
    // caller goes on at the next byte.
    if (len == 0 || i + len > s.size()) {
        valid = false;
        ++i;
        return b0;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            valid = false;
            ++i;
            return b0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += len;
    return cp;
}

// Writes cp as one to four UTF-8 bytes, chosen by its size; DecodeName uses it for single escaped
// units and for rebuilt surrogate pairs.
void appendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void appendEscape(std::string& out, std::uint32_t unit)
{
    char buf[16];
    // Only the low 16 bits are written, always as four upper-case hex digits: a blank (0x20)
    // becomes "_x0020_". EncodeName splits larger code points first.
    std::snprintf(buf, sizeof buf, "_x%04X_", static_cast<unsigned>(unit & 0xFFFF));
    out += buf;
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Whether s[i..] starts with an escape "_xHHHH_".
bool escapeAt(std::string_view s, std::size_t i)
{
    // Needs seven characters: '_', 'x' in either case, four hex digits in either case, then '_'. A
    // tail shorter than seven never matches.
    if (i + 7 > s.size() || s[i] != '_' || (s[i + 1] != 'x' && s[i + 1] != 'X') || s[i + 6] != '_')
        return false;
    for (std::size_t k = i + 2; k < i + 6; ++k)
        if (!isHex(s[k]))
            return false;
    return true;
}

std::string_view trimBlanks(std::string_view s)
{
    // Only blanks and tabs are trimmed; a line break stays and makes the number unreadable.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The element after `node` in a depth-first walk of the subtree below
// `top` (children in order, each child's subtree before the next child);
// empty at the end. The walk keeps no stack of its own, so a file nested
// however deep cannot exhaust the thread's.
pugi::xml_node nextBelow(pugi::xml_node top, pugi::xml_node node)
{
    // Descends first: the first element child comes next. Text, comment and other non-element
    // nodes are skipped.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            return child;
    // Otherwise climbs: the next element sibling of node, or of its nearest ancestor that has one.
    // Stopping at top keeps the walk inside the subtree and never visits top's own siblings.
    for (; node && node != top; node = node.parent())
        for (pugi::xml_node next = node.next_sibling(); next; next = next.next_sibling())
            if (next.type() == pugi::node_element)
                return next;
    return {};
}

pugi::xml_node findBelow(pugi::xml_node aNode, const std::string& encoded)
{
    // Starting the walk at aNode makes its first element child the first candidate, so aNode
    // itself never matches. Because SameText ignores ASCII case, an escape written with lower-case
    // hex still matches.
    for (pugi::xml_node node = nextBelow(aNode, aNode); node; node = nextBelow(aNode, node))
        if (SameText(node.name(), encoded))
            return node;
    return {};
}

} // namespace

std::string UpperAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Compares byte by byte, folding only a to z to upper case; strings of different byte length never
// match.
bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

// Example: "1st Line" gives "_x0031_st_x0020_Line", since '1' cannot start a name and a blank is
// no name character. An empty name stays empty, which the writers treat as nothing to write.
std::string EncodeName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    std::size_t i = 0;
    bool first = true;
    while (i < name.size()) {
        const std::size_t start = i;
        bool valid = true;
        const std::uint32_t cp = nextCodePoint(name, i, valid);
        // An underscore that would read as an escape is itself escaped, so
        // that decoding gives the name back.
        const bool literalEscape = cp == '_' && escapeAt(name, start);
        // A colon is always escaped, because in XML it marks a namespace prefix.
        const bool ok = valid && cp != ':' && !literalEscape && (first ? isStartChar(cp) : isNameChar(cp));
        if (ok) {
            out.append(name.substr(start, i - start));
        } else if (!valid) {
            // An invalid byte is escaped with its own value as the unit: 0xFF gives "_x00FF_".
            appendEscape(out, cp);
        } else if (cp >= 0x10000) {
            // A code point above 0xFFFF becomes two escapes of a UTF-16 pair: U+1F600 gives v =
            // 0xF600, high 0xD800 + 0x3D = 0xD83D, low 0xDC00 + 0x200 = 0xDE00.
            const std::uint32_t v = cp - 0x10000;
            appendEscape(out, 0xD800 + (v >> 10));
            appendEscape(out, 0xDC00 + (v & 0x3FF));
        } else {
            appendEscape(out, cp);
        }
        // Cleared after any character, escaped or not, so only the first one is judged by
        // isStartChar.
        first = false;
    }
    return out;
}

std::string DecodeName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    std::size_t i = 0;
    while (i < name.size()) {
        // Text outside escapes is copied byte for byte, so a name that needed no escapes decodes
        // to itself.
        if (!escapeAt(name, i)) {
            out += name[i++];
            continue;
        }
        std::uint32_t unit = 0;
        // escapeAt has checked the four hex digits, so this parse always fills unit.
        std::from_chars(name.data() + i + 2, name.data() + i + 6, unit, 16);
        i += 7;
        // A high surrogate followed by a low one is joined: "_xD83D__xDE00_" gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600. When the next escape is no low surrogate, i stays before it
        // and it is decoded on its own in the next round.
        if (unit >= 0xD800 && unit <= 0xDBFF && escapeAt(name, i)) {
            std::uint32_t low = 0;
            std::from_chars(name.data() + i + 2, name.data() + i + 6, low, 16);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                i += 7;
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        // A unit that is not part of a pair is written as its own UTF-8 sequence.
        appendUtf8(out, unit);
    }
    return out;
}

pugi::xml_node FindNode(pugi::xml_node aNode, std::string_view name)
{
    if (!aNode || name.empty())
        return {};
    // The name is encoded once, so the walk compares against the form stored in the file.
    return findBelow(aNode, EncodeName(name));
}

std::vector<std::pair<int, pugi::xml_node>> FindIndexedNodes(pugi::xml_node aNode, std::string_view prefix,
                                                             int count)
{
    // Keyed by index, so the result comes out sorted by i whatever order the elements have in the
    // file.
    std::map<int, pugi::xml_node> found;
    if (!aNode || count <= 0)
        return {};
    const std::string encoded = EncodeName(prefix);
    for (pugi::xml_node node = nextBelow(aNode, aNode); node; node = nextBelow(aNode, node)) {
        const std::string_view name = node.name();
        // The prefix is compared without regard to case; a name equal to the prefix alone has no
        // index and is skipped.
        if (name.size() <= encoded.size() || !SameText(name.substr(0, encoded.size()), encoded))
            continue;
        // The index as std::to_string writes it: digits, no leading zero.
        const std::string_view digits = name.substr(encoded.size());
        if (digits.size() > 1 && digits.front() == '0')
            continue;
        int index = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        // With prefix "Line" and count 3: "Line2" gives 2, "Line02" and "Line-1" are skipped,
        // "Line3" is out of range, and "Line2x" fails because parsing must reach the name's end.
        if (ec != std::errc() || end != digits.data() + digits.size() || index < 0 || index >= count)
            continue;
        found.emplace(index, node);  // the first in the walk's order stays
    }
    return {found.begin(), found.end()};
}

pugi::xml_attribute FindAttr(pugi::xml_node aNode, std::string_view name)
{
    if (!aNode || name.empty())
        return {};
    const std::string encoded = EncodeName(name);
    // Only aNode's own attributes are searched, in document order; a later attribute of the same
    // name is never found.
    for (pugi::xml_attribute a = aNode.first_attribute(); a; a = a.next_attribute())
        if (SameText(a.name(), encoded))
            return a;
    return {};
}

std::string ReadAttr(pugi::xml_node aNode, std::string_view name)
{
    const pugi::xml_attribute a = FindAttr(aNode, name);
    return a ? std::string(a.value()) : std::string();
}

// Accepts a sign, then decimal, or hex after "$" or "0x": "-$10" gives -16 and " 0x1F " gives 31.
// Empty text gives nullopt.
std::optional<long long> TextToInt(std::string_view text)
{
    text = trimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    unsigned long long v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, base);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // The magnitude must not exceed long long's maximum, so the negation below cannot overflow;
    // larger text gives nullopt here or from from_chars.
    if (v > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
        return std::nullopt;
    return negative ? -static_cast<long long>(v) : static_cast<long long>(v);
}

std::optional<double> TextToFloat(std::string_view text)
{
    text = trimBlanks(text);
    // std::from_chars rejects a leading '+', so it is removed here; it reads '.' as the separator
    // whatever the locale.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars also reads "inf" and "nan"; isfinite turns these into nullopt.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<bool> TextToBool(std::string_view text)
{
    // Numbers are tried first: "-1" and "2.5" are true, "0" and "0.0" false. Only text that is no
    // number is compared with "true" and "false".
    if (const auto v = TextToFloat(text))
        return *v != 0;
    const std::string_view t = trimBlanks(text);
    if (SameText(t, "true"))
        return true;
    if (SameText(t, "false"))
        return false;
    return std::nullopt;
}

std::string BoolToText(bool value)
{
    return value ? "-1" : "0";
}

std::string FloatToText(double value)
{
    // Zero, including -0.0, and infinities or NaN all write "0", which TextToFloat reads back.
    if (!std::isfinite(value) || value == 0)
        return "0";
    return platform::text::formatFloatGeneral(value);
}

int ReadInt(pugi::xml_node aNode, std::string_view name, int absent)
{
    const auto v = TextToInt(ReadAttr(aNode, name));
    // Text outside int's range reads as absent, like missing text: "3000000000" gives absent.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return absent;
    return static_cast<int>(*v);
}

double ReadFloat(pugi::xml_node aNode, std::string_view name, double absent)
{
    return TextToFloat(ReadAttr(aNode, name)).value_or(absent);
}

bool ReadBool(pugi::xml_node aNode, std::string_view name, bool absent)
{
    return TextToBool(ReadAttr(aNode, name)).value_or(absent);
}

void WriteText(pugi::xml_node aNode, std::string_view name, std::string_view value)
{
    const std::string encoded = EncodeName(name);
    if (!aNode || encoded.empty())
        return;
    // value is copied into a std::string because a string_view need not end in the nul that a
    // const char* argument requires.
    aNode.append_attribute(encoded.c_str()).set_value(std::string(value).c_str());
}

void WriteInt(pugi::xml_node aNode, std::string_view name, long long value)
{
    // std::to_string writes plain decimal, which TextToInt reads back.
    WriteText(aNode, name, std::to_string(value));
}

void WriteFloat(pugi::xml_node aNode, std::string_view name, double value)
{
    WriteText(aNode, name, FloatToText(value));
}

void WriteBool(pugi::xml_node aNode, std::string_view name, bool value)
{
    WriteText(aNode, name, BoolToText(value));
}

pugi::xml_node AppendNode(pugi::xml_node aNode, std::string_view name)
{
    const std::string encoded = EncodeName(name);
    if (!aNode || encoded.empty())
        return {};
    return aNode.append_child(encoded.c_str());
}

pugi::xml_node NewDocument(pugi::xml_document& doc)
{
    // reset discards everything doc held before.
    doc.reset();
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    // The returned root is where callers write; the declaration is its sibling before it.
    return doc.append_child("root");
}

std::string DocumentText(const pugi::xml_document& doc)
{
    std::ostringstream out;
    // format_no_declaration stops pugixml from adding a declaration of its own; the one
    // NewDocument appended is a node of the document and is written with the rest.
    doc.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

} // namespace kivxml
