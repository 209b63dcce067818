/*
 * Reads and edits INI text, with byte offsets kept so edits can rewrite the original text in
 * place. splitLines sorts each line into blank, comment, section or key and records where it
 * starts and ends. IniFile builds a table of sections and keys from those lines for lookups, while
 * editText changes only the affected line and so keeps comments, blank lines and line ends
 * elsewhere. Names compare without ASCII case, and the first of any duplicates wins. The free
 * functions reload the file on every call. Values are stored as CP949 bytes and converted from or
 * to UTF-8 only in getText and writeString.
 */
#include "platform/ini.h"

#include <algorithm>

#include "platform/file.h"
#include "platform/fs.h"
#include "platform/text.h"

namespace platform::ini {

namespace {

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// Only spaces and tabs count. A CR before LF is removed by splitLines instead.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view trimRight(std::string_view s)
{
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

enum class Kind { Blank, Comment, Section, Key };

// Offsets into the text given to splitLines. begin..end is the content without the line end, and
// begin..next includes it, which lets editText replace a line's content or erase the whole line.
// name and value point into that text and stay valid only while it lives.
struct Line {
    std::size_t begin = 0;   // first byte of the line
    std::size_t end = 0;     // end of its content (before the line end)
    std::size_t next = 0;    // first byte of the next line
    Kind kind = Kind::Blank;
    std::string_view name;   // section or key name
    std::string_view value;  // key value (quotes removed)
};

// Example: "a=1\r\nb" gives a key line with begin 0, end 3, next 5, then a key "b" with end equal
// to next 6, because the last line has no line end. A body starting with ';' is a comment, so a
// leading ';' can never start a key.
std::vector<Line> splitLines(std::string_view text)
{
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        Line line;
        line.begin = pos;
        const auto nl = text.find('\n', pos);
        line.next = nl == std::string_view::npos ? text.size() : nl + 1;
        line.end = nl == std::string_view::npos ? text.size() : nl;
        if (line.end > line.begin && text[line.end - 1] == '\r')
            --line.end;
        pos = line.next;

        std::string_view content = text.substr(line.begin, line.end - line.begin);
        const std::string_view body = trim(content);
        if (body.empty()) {
            line.kind = Kind::Blank;
        } else if (body.front() == ';') {
            line.kind = Kind::Comment;
        } else if (body.front() == '[') {
            line.kind = Kind::Section;
            // The name runs from after '[' to the first ']', or to the end of the body when there
            // is none. "[ Main ]x" names "Main".
            std::string_view name = body.substr(1);
            const auto close = name.find(']');
            if (close != std::string_view::npos)
                name = name.substr(0, close);
            line.name = trim(name);
        } else {
            line.kind = Kind::Key;
            const auto eq = body.find('=');
            line.name = trim(body.substr(0, eq));
            // A line without '=' is a key whose name is the whole body and whose value is empty.
            // One pair of matching outer quotes, double or single, is removed: "'x'" gives x,
            // while "'x\"" stays as written.
            std::string_view value = eq == std::string_view::npos ? std::string_view() : trim(body.substr(eq + 1));
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            line.value = value;
        }
        lines.push_back(line);
    }
    return lines;
}

// Follows the first line's ending style. Text with no LF at all, including empty text, gets CRLF.
std::string_view lineEndOf(std::string_view text)
{
    const auto nl = text.find('\n');
    if (nl == std::string_view::npos)
        return "\r\n";
    return (nl > 0 && text[nl - 1] == '\r') ? "\r\n" : "\n";
}

// Appends a "[section]" line at the end of the text, after a line end
// when the last line has none yet.
void appendSection(std::string& out, std::string_view section, std::string_view eol)
{
    if (!out.empty() && out.back() != '\n')
        out += eol;
    out += '[';
    out += section;
    out += ']';
    out += eol;
}

// kNoLimit returns the value whole, and 0 returns nothing. Otherwise the cut point comes from
// text::cp949Boundary given bufSize - 1; for example, bufSize 16 passes 15.
std::string cut(std::string_view value, std::size_t bufSize)
{
    if (bufSize == kNoLimit)
        return std::string(value);
    if (bufSize == 0)
        return {};
    return std::string(value.substr(0, text::cp949Boundary(value, bufSize - 1)));
}

} // namespace

// Keys before the first section header are dropped, and so are comments and blank lines. Duplicate
// sections and keys are kept in file order. current is taken again after every push_back, so a
// reallocation never leaves it dangling.
IniFile::IniFile(std::string bytes)
{
    const auto lines = splitLines(bytes);
    Section* current = nullptr;
    for (const Line& line : lines) {
        if (line.kind == Kind::Section) {
            sections_.push_back(Section{std::string(line.name), {}});
            current = &sections_.back();
        } else if (line.kind == Kind::Key && current) {
            current->entries.push_back(Entry{std::string(line.name), std::string(line.value)});
        }
    }
}

IniFile IniFile::load(const std::filesystem::path& file)
{
    // A missing or unreadable file gives an empty table, so lookups fall back to their defaults.
    auto bytes = readFile(file);
    return IniFile(bytes ? std::move(*bytes) : std::string());
}

// Returns the first section whose name matches the trimmed query without case.
const IniFile::Section* IniFile::findSection(std::string_view name) const
{
    name = trim(name);
    for (const Section& s : sections_)
        if (equalsIgnoreCase(s.name, name))
            return &s;
    return nullptr;
}

std::optional<std::string> IniFile::find(std::string_view section, std::string_view key) const
{
    const Section* s = findSection(section);
    if (!s)
        return std::nullopt;
    key = trim(key);
    for (const Entry& e : s->entries)
        if (equalsIgnoreCase(e.key, key))
            return e.value;
    return std::nullopt;
}

// A found value is used as splitLines left it, already trimmed and unquoted. A missing key gives
// the default with only trailing blanks removed. Both are then cut to bufSize.
std::string IniFile::getString(std::string_view section, std::string_view key, std::string_view def,
                               std::size_t bufSize) const
{
    const auto value = find(section, key);
    return cut(value ? std::string_view(*value) : trimRight(def), bufSize);
}

// Names in file order, with duplicates that differ only in case listed once under their first
// spelling.
std::vector<std::string> IniFile::sections() const
{
    std::vector<std::string> out;
    for (const Section& s : sections_)
        if (std::none_of(out.begin(), out.end(), [&](const std::string& n) { return equalsIgnoreCase(n, s.name); }))
            out.push_back(s.name);
    return out;
}

// Lists keys from the first matching section only. Keys that appear more than once are listed
// once.
std::vector<std::string> IniFile::keys(std::string_view section) const
{
    std::vector<std::string> out;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            if (std::none_of(out.begin(), out.end(), [&](const std::string& k) { return equalsIgnoreCase(k, e.key); }))
                out.push_back(e.key);
    return out;
}

bool IniFile::hasSection(std::string_view section) const
{
    return findSection(section) != nullptr;
}

std::string getString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                      std::string_view def, std::size_t bufSize)
{
    return IniFile::load(file).getString(section, key, def, bufSize);
}

// The default is returned without conversion. A found value is cut in CP949 bytes before
// conversion, so bufSize bounds the stored bytes, not the UTF-8 result.
std::string getText(const std::filesystem::path& file, std::string_view section, std::string_view key,
                    std::string_view def, std::size_t bufSize)
{
    const auto value = IniFile::load(file).find(section, key);
    if (!value)
        return cut(trimRight(def), bufSize); // UTF-8 already
    return text::cp949ToUtf8(cut(*value, bufSize));
}

int getInteger(const std::filesystem::path& file, std::string_view section, std::string_view key, int def)
{
    const IniFile ini = IniFile::load(file);
    // Presence is checked first, so def applies only when the key is missing, not when its value
    // fails to parse. The value is then read with a limit of 16, which passes 15 to the cut.
    if (!ini.find(section, key))
        return def;
    return text::atoiPrefix(ini.getString(section, key, "", 16));
}

// Returns the text with one key set, or removed when bytes is nullopt. An existing key line has
// its content replaced, keeping its line end, or is erased together with its line end. A new key
// goes after the section's last key line, or after its header when it has none. A missing section
// is appended with the key. Nothing else in the text changes.
std::string editText(std::string_view text, std::string_view section, std::string_view key,
                     std::optional<std::string_view> bytes)
{
    section = trim(section);
    key = trim(key);
    const auto lines = splitLines(text);
    const std::string eol(lineEndOf(text));
    std::string keyLine = std::string(key) + "=" + (bytes ? std::string(*bytes) : std::string());

    // The first section of that name, its first key of that name, and its
    // last key line.
    std::size_t header = lines.size(), match = lines.size(), lastKey = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        // Until the header is found, only section lines are examined.
        if (header == lines.size()) {
            if (line.kind == Kind::Section && equalsIgnoreCase(line.name, section))
                header = i;
            continue;
        }
        // The scan stops at the next section, so keys of a later section with the same name are
        // never touched.
        if (line.kind == Kind::Section)
            break;
        if (line.kind == Kind::Key) {
            lastKey = i;
            if (match == lines.size() && equalsIgnoreCase(line.name, key))
                match = i;
        }
    }

    std::string out(text);
    if (match < lines.size()) {
        const Line& line = lines[match];
        if (bytes)
            out.replace(line.begin, line.end - line.begin, keyLine);
        else
            out.erase(line.begin, line.next - line.begin);
        return out;
    }
    if (!bytes)
        return out; // nothing to delete
    if (header < lines.size()) {
        // Example: "[a]\nx=1\n\n[b]\n" with y=2 inserts "y=2\n" right after "x=1\n", before the
        // blank line.
        const Line& after = lines[lastKey < lines.size() ? lastKey : header];
        // When the anchor line is the last one and has no line end, the break goes before the new
        // key, and the file again ends without one. Example: "[a]\nx=1" becomes "[a]\nx=1\ny=2".
        if (after.next == after.end) // the last line has no line end yet
            out.insert(after.next, eol + keyLine);
        else
            out.insert(after.next, keyLine + eol);
        return out;
    }
    appendSection(out, section, eol);
    out += keyLine;
    out += eol;
    return out;
}

// Returns the text unchanged if a section of that name exists. Otherwise a header is appended in
// the text's line-end style.
std::string ensureSection(std::string_view text, std::string_view section)
{
    section = trim(section);
    for (const Line& line : splitLines(text))
        if (line.kind == Kind::Section && equalsIgnoreCase(line.name, section))
            return std::string(text);
    std::string out(text);
    appendSection(out, section, lineEndOf(text));
    return out;
}

std::optional<std::string> readFile(const std::filesystem::path& file)
{
    std::error_code ec;
    return fs::readFile(file, ec);
}

// A file that exists but cannot be read is left alone and reports failure. Identical content, or a
// delete from a missing file, reports success without writing. In every other case the edited text
// is written with file::save, including creating a missing file.
bool writeBytes(const std::filesystem::path& file, std::string_view section, std::string_view key,
                std::optional<std::string_view> bytes)
{
    const auto old = readFile(file);
    std::error_code ec;
    if (!old && std::filesystem::exists(file, ec))
        return false; // there but unreadable: never replace what we cannot read
    const std::string text = old ? *old : std::string();
    const std::string edited = editText(text, section, key, bytes);
    if (old && edited == *old)
        return true;
    if (!old && !bytes)
        return true; // deleting from a missing file
    return static_cast<bool>(file::save(file, edited));
}

bool writeString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                 std::optional<std::string_view> value)
{
    // Section and key are converted as well, so they compare against the CP949 names already
    // stored in the file.
    if (!value)
        return writeBytes(file, text::utf8ToCp949(section), text::utf8ToCp949(key), std::nullopt);
    const std::string bytes = text::utf8ToCp949(*value);
    return writeBytes(file, text::utf8ToCp949(section), text::utf8ToCp949(key), std::string_view(bytes));
}

} // namespace platform::ini
