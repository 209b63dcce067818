#pragma once
// The process-wide state of the chart library, shared by every embedded
// form: the list of forms, the configuration the host sets before it
// creates them (cell limit, data sub-folder, file names, panel options,
// market codes), and the library's start and end.
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <QPointer>

class TfrmMain;

struct TChartLibState {
    std::vector<QPointer<TfrmMain>> FormList;
    std::mutex FormLock;
    int MaxChartCount = 1;
    std::string SubPath;
    std::string MainFileName = "ZOLCHART.XML";
    std::string DefaultFileName = "기본설정_V2.XML";
    std::string AutoFileName = "자동저장_V2.XML";
    std::string SaveExt = "XMS";
    std::string DefaultExt = "XML";
    std::array<int, 100> PropOpt{1, 1, 1, 1};
    std::array<std::string, 4> KospiCode{"001", "10100000", "20100000", "30100000"};

    // Back to the values of a fresh start (the library's start runs it).
    void Reset();
};

TChartLibState& ChartLib();

// A chart an indicator or signal system does not work on is refused with the
// class's text in a plain message box; the box does not hold up the caller.
void ShowChartRefusal(const std::string& Text);

// The form whose window handle is Handle; nullptr when none is listed.
TfrmMain* FindMainForm(std::int32_t Handle);

// Creates, embeds, shows and lists one form (what LoadForm does).
std::int32_t CreateMainForm(std::int32_t hParent, std::int32_t hWnd);
// Frees the listed form of Handle; the last form saves the main settings first.
void FreeMainForm(std::int32_t Handle);
// Frees every listed form, last first, while the application object exists
// (the library's end, and the application's quit).
void FreeAllForms();
// The library's end: every form is freed while the application exists, the
// hooks into the application are removed.
void ChartLibraryDetach();
