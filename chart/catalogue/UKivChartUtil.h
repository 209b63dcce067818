#pragma once
// Common routines of the chart library: trace lines to the log viewer, the
// texts and codes of chart types, periods and styles, date, time, number and
// price texts, the fixed-width copy into an 8-bit field, and the file
// search. None keeps state between calls (apart from the installed
// log-viewer sender) and none fails: bad input gives the documented default.
// The routines of the dotted keys that name series and columns belong to
// the quote store (UKivQuoteKey.h); this header includes them for its users.
//
// Strings are UTF-8 unless a name ends in "A" or says "Cp949".
#include <Qt>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "UKivChartDef.h"
#include "UKivQuoteKey.h"
#include "platform/clock.h"
#include "platform/text.h"

// Rounding of the chart library: halves to even (0.5 -> 0, 2.5 -> 2).
using platform::text::roundHalfEven;

// ---- Trace line -------------------------------------------------------------

// Where trace lines go. Without a sender they are dropped; the chart
// library installs one when it is loaded that sends each line to the
// "KivLogView" window (and does nothing when that window is absent).
class ILogViewerSender {
public:
    virtual ~ILogViewerSender() = default;
    // One trace line as CP949 bytes, no terminating zero, no line end.
    virtual void Send(std::string_view Cp949Text) = 0;
};

// Installs a sender (nullptr: lines are dropped). The caller keeps it alive
// while it is installed. Returns the previous one.
ILogViewerSender* SetLogViewerSender(ILogViewerSender* Sender);
ILogViewerSender* GetLogViewerSender();

// Sends one UTF-8 trace line (converted to CP949).
void SendToLogViewer(std::string_view Text);
// Sends one trace line that already is CP949 text.
void SendToLogViewerA(std::string_view Cp949Text);

// ---- Chart-type, period and style texts ------------------------------------

// "SIGNAL" for ctSignal, "CHART" for any other value.
std::string ChartTypeToStr(TChartType ChartType);
// 0 "1틱", 1 "일", 2 "주", 3 "월", 4 "년", 5 Step + "분", 6 Step + "틱",
// 7 "분기"; any other period gives "".
std::string PeriodToStr(int Period, int Step);
// "LINE" 0, "VOLUME" 1, "CANDLE" 2, "AREA" 3, "UPDOWN" 4, "UDAREA" 5,
// "POINT" 6 (case ignored); anything else 0.
int SeriesStyleToCode(std::string_view Name);
// The inverse of SeriesStyleToCode; anything else "LINE".
std::string SeriesCodeToStyle(int Code);
// Line-style codes of settings: 1 dot, 2 dash, 3 dash-dot, 4 dash-dot-dot,
// 5 no line; anything else solid.
Qt::PenStyle LineStyleToPenStyle(int Code);
// The same codes as the chart kit's pen styles: UKivChartPen.h (engine).

// ---- Date, time and number texts -------------------------------------------

// "YYYYMMDD" -> "YYYY/MM/DD", cut by position (a shorter text gives shorter
// or empty pieces).
std::string FormatDateText(std::string_view Date);
// "HHMMSS..." -> "HH:MM:SS", cut by position.
std::string FormatTimeText(std::string_view Time);
// Thousands separators and Digits decimals ("1,234.50"), never dependent on
// the locale. The empty text when Value is not a finite number.
std::string FormatNumberText(int Digits, double Value);
std::string FormatNumberTextA(int Digits, double Value);

// The date of a "YYYYMMDD" text (blanks trimmed, every ":" removed, then a
// non-zero integer of exactly 8 characters naming a real date); anything
// else gives the clock's current date and time.
platform::DateTime DateStrToDate(std::string_view Date);
// 1 Sunday ... 7 Saturday of DateStrToDate(Date).
int DateStrDayOfWeek(std::string_view Date);
// ISO 8601 week number (1-53) of DateStrToDate(Date).
int DateStrWeekOfYear(std::string_view Date);
// The time of day of exactly 6 characters HHMMSS, or 8 characters HHMMSS
// plus two digits taken as milliseconds; not trimmed. Anything else, or a
// time out of range, gives the clock's current date and time. A time of
// day has year, month and day 0.
platform::DateTime TimeStrToTime(std::string_view Time);

// The display text of a price. Denominator 8, 16 or 32 with FracDigits > 0:
// "integer'fraction" with the fraction in 1/Denominator units (101.5 in
// 32nds, FracDigits 2 -> "101'16"); otherwise the value with Digits
// decimals followed by two blanks ("1234.50  ").
std::string PriceToText(int Digits, int Denominator, int FracDigits, double Value);

// ---- Fixed field and file search -------------------------------------------

// Writes Text as CP949 over the whole field, blank-filled, cut after the
// last whole character that fits. No terminating zero.
void FillFixedField(std::span<char> Dest, std::string_view Text);

// Appends Folder + name of every file (not folder) in Folder matching Mask
// ("*", "?", case ignored), in the order the file system gives them, and
// traces the search. With Recurse, then searches every sub-folder that is
// neither a dot-entry nor a symbolic link. "\" in Folder reads as "/"; a
// missing final separator is added.
void FindFiles(std::string_view Folder, std::string_view Mask, std::vector<std::string>& List, bool Recurse);
