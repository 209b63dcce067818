/*
 * Collects helpers the chart code shares. These are a process-wide trace sink, and text forms of
 * chart types, periods, series styles and line styles. They also cover parsing and formatting of
 * fixed-digit date, time and price texts, and a file search that reports each folder it scans to
 * the trace sink. The date and time parsers return the current local time instead of failing, and
 * text slicing tolerates short input.
 */
#include "UKivChartUtil.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>

#include "platform/fs.h"

namespace {

// One sink serves the whole process. It is atomic so it can be swapped while other threads send.
std::atomic<ILogViewerSender*> g_logViewerSender{nullptr};

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// Characters From..From+Count-1 (1-based) of Text, as much as exists.
std::string_view Copy(std::string_view Text, std::size_t From, std::size_t Count)
{
    // From is 1-based. From 0 wraps round in the unsigned subtraction and yields empty, as does a
    // start past the end. Example: Copy("abcdef", 5, 4) gives "ef".
    if (From - 1 >= Text.size())
        return {};
    return Text.substr(From - 1, Count);
}

bool AllDigits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int Digits2(std::string_view s, std::size_t At)
{
    // No bounds are checked here; callers check the length and digits first.
    return (s[At] - '0') * 10 + (s[At + 1] - '0');
}

const char* const kStyleNames[] = {"LINE", "VOLUME", "CANDLE", "AREA", "UPDOWN", "UDAREA", "POINT"};

} // namespace

// ---- Trace line -------------------------------------------------------------

ILogViewerSender* SetLogViewerSender(ILogViewerSender* Sender)
{
    // Returns the previous sink, so a caller can put it back.
    return g_logViewerSender.exchange(Sender, std::memory_order_acq_rel);
}

ILogViewerSender* GetLogViewerSender()
{
    return g_logViewerSender.load(std::memory_order_acquire);
}

void SendToLogViewer(std::string_view Text)
{
    // Text is taken as UTF-8 and converted to CP949 before sending. With no sink set, the text is
    // dropped.
    if (ILogViewerSender* sender = GetLogViewerSender())
        sender->Send(platform::text::utf8ToCp949(Text));
}

void SendToLogViewerA(std::string_view Cp949Text)
{
    if (ILogViewerSender* sender = GetLogViewerSender())
        sender->Send(Cp949Text);
}

// ---- Chart-type, period and style texts ------------------------------------

std::string ChartTypeToStr(TChartType ChartType)
{
    return ChartType == ctSignal ? "SIGNAL" : "CHART";
}

std::string PeriodToStr(int Period, int Step)
{
    // Step appears only in the minute (5) and tick (6) forms. An unknown period gives an empty
    // text.
    switch (Period) {
    case 0:
        return "1틱";
    case 1:
        return "일";
    case 2:
        return "주";
    case 3:
        return "월";
    case 4:
        return "년";
    case 5:
        return std::to_string(Step) + "분";
    case 6:
        return std::to_string(Step) + "틱";
    case 7:
        return "분기";
    default:
        return {};
    }
}

int SeriesStyleToCode(std::string_view Name)
{
    // Matching ignores ASCII case, so "candle" gives 2. An unknown name gives 0, the same code as
    // LINE.
    for (int code = 0; code < 7; ++code)
        if (EqualsIgnoreCase(Name, kStyleNames[code]))
            return code;
    return 0;
}

std::string SeriesCodeToStyle(int Code)
{
    // Code 0 and out-of-range codes both give LINE.
    return Code >= 1 && Code <= 6 ? kStyleNames[Code] : "LINE";
}

Qt::PenStyle LineStyleToPenStyle(int Code)
{
    switch (Code) {
    case 1:
        return Qt::DotLine;
    case 2:
        return Qt::DashLine;
    case 3:
        return Qt::DashDotLine;
    case 4:
        return Qt::DashDotDotLine;
    case 5:
        return Qt::NoPen;
    // Code 0 and any unlisted code draw a solid line.
    default:
        return Qt::SolidLine;
    }
}

// ---- Date, time and number texts -------------------------------------------

std::string FormatDateText(std::string_view Date)
{
    // Missing pieces come out empty but the separators stay, so "12345" gives "1234/5/".
    std::string out(Copy(Date, 1, 4));
    out += '/';
    out += Copy(Date, 5, 2);
    out += '/';
    out += Copy(Date, 7, 2);
    return out;
}

std::string FormatTimeText(std::string_view Time)
{
    // Missing pieces come out empty, so "1234" gives "12:34:".
    std::string out(Copy(Time, 1, 2));
    out += ':';
    out += Copy(Time, 3, 2);
    out += ':';
    out += Copy(Time, 5, 2);
    return out;
}

std::string FormatNumberText(int Digits, double Value)
{
    return platform::text::formatNumber(Digits, Value);
}

std::string FormatNumberTextA(int Digits, double Value)
{
    // The number text is plain ASCII, the same in CP949.
    return platform::text::formatNumber(Digits, Value);
}

platform::DateTime DateStrToDate(std::string_view Date)
{
    std::string text;
    {
        // Leading and trailing space and control bytes are trimmed and colons dropped, so a
        // colon-separated form of the eight digits is also accepted.
        std::string_view t = Date;
        while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ')
            t.remove_prefix(1);
        while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ')
            t.remove_suffix(1);
        for (char c : t)
            if (c != ':')
                text += c;
    }
    const auto number = platform::text::parseInteger(text);
    // Anything but eight digits forming a valid, nonzero date falls back to the current local
    // time, e.g. "00000000" or a month of 13.
    if (text.size() == 8 && AllDigits(text) && number && *number != 0) {
        const int year = std::stoi(text.substr(0, 4));
        const int month = Digits2(text, 4);
        const int day = Digits2(text, 6);
        if (platform::isValidDate(year, month, day))
            return platform::DateTime{year, month, day, 0, 0, 0, 0};
    }
    return platform::localNow();
}

int DateStrDayOfWeek(std::string_view Date)
{
    const platform::DateTime d = DateStrToDate(Date);
    return platform::dayOfWeek(d.year, d.month, d.day);
}

int DateStrWeekOfYear(std::string_view Date)
{
    const platform::DateTime d = DateStrToDate(Date);
    return platform::isoWeekOfYear(d.year, d.month, d.day);
}

platform::DateTime TimeStrToTime(std::string_view Time)
{
    // Six digits read as HHMMSS. Eight digits add two more, read into the millisecond field, so
    // that field ranges 0..99. Example: "093015" gives 9:30:15.0 with the date fields 0.
    if ((Time.size() == 6 || Time.size() == 8) && AllDigits(Time)) {
        const int hour = Digits2(Time, 0);
        const int minute = Digits2(Time, 2);
        const int second = Digits2(Time, 4);
        const int millisecond = Time.size() == 8 ? Digits2(Time, 6) : 0;
        if (hour < 24 && minute < 60 && second < 60)
            return platform::DateTime{0, 0, 0, hour, minute, second, millisecond};
    }
    // Bad input returns the current local time with its date fields set, unlike the success path.
    return platform::localNow();
}

std::string PriceToText(int Digits, int Denominator, int FracDigits, double Value)
{
    if (!std::isfinite(Value))
        return {};
    // Denominators 8, 16 and 32 print fractional prices as whole'units. Example: 101.375 with
    // Denominator 32 gives units = 12, so Digits 0 and FracDigits 2 print the whole part followed
    // by '12. With Digits 1, 101.390625 gives units 12.5 and a fraction of "12.5".
    if ((Denominator == 8 || Denominator == 16 || Denominator == 32) && FracDigits > 0) {
        const double a = std::fabs(Value);
        const double whole = std::trunc(a);
        const double units = Denominator * (a - whole);
        auto zeroFilled = [FracDigits](long long n) {
            std::string s = std::to_string(n);
            if (static_cast<int>(s.size()) < FracDigits)
                s.insert(0, static_cast<std::size_t>(FracDigits) - s.size(), '0');
            return s;
        };
        std::string fraction;
        if (Digits < 1) {
            fraction = zeroFilled(roundHalfEven(units));
        } else {
            const double wholeUnits = std::trunc(units);
            const double scale = std::pow(10.0, std::min(Digits, 18));
            fraction = zeroFilled(static_cast<long long>(wholeUnits)) + "." +
                       std::to_string(roundHalfEven((units - wholeUnits) * scale));
        }
        // The sign comes from Value and the parts from its absolute value, so a negative price
        // prints one leading minus.
        std::string out = Value < 0 ? "-" : "";
        out += platform::text::formatNumber(0, whole);
        out += '\'';
        out += fraction;
        return out;
    }
    // Other denominators print as plain fixed-point text followed by two spaces.
    return platform::text::formatFixed(Digits, Value) + "  ";
}

// ---- Fixed field and file search -------------------------------------------

void FillFixedField(std::span<char> Dest, std::string_view Text)
{
    platform::text::fillFixed(Dest, Text);
}

void FindFiles(std::string_view Folder, std::string_view Mask, std::vector<std::string>& List, bool Recurse)
{
    std::string folder(Folder);
    // Backslashes become slashes and a trailing slash is ensured, so each listed path is the
    // folder plus the name.
    std::replace(folder.begin(), folder.end(), '\\', '/');
    if (folder.empty() || folder.back() != '/')
        folder += '/';

    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> subFolders;
    bool found = false;
    fs::directory_iterator it(fs::path(folder), ec);
    const bool folderExists = !ec;
    // An iteration error ends the scan of this folder quietly; what was found so far is kept.
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code ignored;
        if (it->is_directory(ignored)) {
            // Dot-named folders and symlinked folders are not descended into.
            if (Recurse && !name.empty() && name[0] != '.' && !it->is_symlink(ignored))
                subFolders.push_back(name);
            continue;
        }
        if (platform::fs::matchMask(name, Mask)) {
            List.push_back(folder + name);
            found = true;
        }
    }
    // The result code of the search: 0 found, 2 nothing found, 3 no folder.
    const int resultCode = found ? 0 : folderExists ? 2 : 3;
    // Every scanned folder logs its own result code, so a recursive search sends one line per
    // folder.
    SendToLogViewer("FileFInd>>" + folder + std::string(Mask) + "|" + std::to_string(resultCode));
    // Subfolders are searched after this folder's files are appended and logged, so List holds
    // parent files before child files.
    for (const std::string& sub : subFolders)
        FindFiles(folder + sub + "/", Mask, List, true);
}
