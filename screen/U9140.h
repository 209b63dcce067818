#pragma once
// The main form of the combined-chart screen program: the bar with the
// market button and the control bar above the chart panel, which hosts the
// chart library's window. It starts the data module and the chart-library
// loader, checks that the launcher started it, and handles the chart
// library's notices and the frame's screen messages.

#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <string>

#include "D9140.h"
#include "ZELCHART_bind.h"
#include "platform/kobj.h"
#include "platform/window.h"

class QMenu;
class QPushButton;
class QScrollArea;
class TKivExceptMgr;
class TPlexChartMgr;
class TfrmControl;

inline constexpr std::uint32_t WM_SCREEN_FREE = 2024;
inline constexpr std::uint32_t WM_SCREEN_RESIZE = 2025;
inline constexpr std::uint32_t WM_SCREEN_LOADCHART = 4355;
inline constexpr std::uint32_t WM_SCREEN_SAVESETUP = 7025;
inline constexpr std::uint32_t WM_SCREEN_LOADSETUP = 8025;

class Tfrm9140 : public QWidget, public TScreenForm {
public:
    // comMgr: the communication client for the data module (tests); the
    // module makes its own when null.
    explicit Tfrm9140(TKivZUComMgr* comMgr = nullptr);
    ~Tfrm9140() override;

    void LoadChart();
    // The skin: a compressed style sheet (gzip or zlib) applied to the form;
    // false, with a trace, when the file cannot be read or unpacked.
    bool LoadSkin(const std::filesystem::path& file);
    void ChangeMarket(int iMarket, const std::string& sCode, const std::string& sCodeName, bool ChangeCode) override;

    // The window that receives the chart library's notices and the screen
    // messages.
    platform::Handle Handle() const { return FWindow.handle(); }
    std::intptr_t WndProc(const platform::Message& Message);

    Tdm9140* DataModule() const { return Fdm9140; }
    TPlexChartMgr* ChartMgr() const { return FChartMgr; }
    TfrmControl* Control() const { return FControl; }
    QWidget* ChartPanel() const { return pan_Chart; }
    QWidget* FormPanel() const { return pan_Form; }
    QPushButton* MarketButton() const { return btn_Market; }
    int MarketTag() const { return FMarketTag; }
    bool Destroying() const { return FDestroying; }
    bool StartPending() const { return tm_Start.isActive(); }
    bool HoldsMutex() const { return static_cast<bool>(FMutex); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void tm_StartTimer();
    void SetupFile(bool save, const platform::Message& Message);
    void CenterOnScreen();

    QWidget* pan_Form;
    QWidget* pan_Top;
    QPushButton* btn_Bar;
    QPushButton* btn_Band;
    QPushButton* btn_Market;
    QScrollArea* ps_Control;
    QWidget* pan_Chart;
    QMenu* pm_Control;
    QTimer tm_Start;
    TKivExceptMgr* ExceptMgr;

    platform::Window FWindow;
    platform::kobj::Mutex FMutex;
    bool FDestroying = false;
    bool FShown = false;
    int FMarketTag = 1;
    TfrmControl* FControl = nullptr;
    TPlexChartMgr* FChartMgr = nullptr;
    Tdm9140* Fdm9140 = nullptr;
    std::string FSetupFile;
};
