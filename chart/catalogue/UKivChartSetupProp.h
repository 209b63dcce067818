#pragma once
// The settings of one chart control: the identity of the series it shows,
// its look, signal sounds and alarm lines, and per period slot the bar
// counts, the stored panes (bands) and the moving-average lists of the price
// and volume panes. They are the root of the chart's part of a layout file.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include <QFont>
#include <QImage>
#include <pugixml.hpp>

#include "UKivChartSetupBand.h"
#include "UKivSetupItem.h"

class TKivChartSetup;
class TSetupChartGroup;
class TChartSetupProp;

// What the settings drive of the chart control that owns them.
class TChartSetupPropOwner {
public:
    virtual ~TChartSetupPropOwner() = default;
    // Empty space in pixels right of the last bar (the time axis's maximum offset).
    virtual void SetRightMargin(int Pixels) = 0;
    virtual void SetTimeGrid(Qt::PenStyle Style, int Color, bool Visible) = 0;
    virtual void SetBackColor(int Color) = 0;
    virtual void SetSideMargins(int Left, int Right) = 0;
    // The chart's view-change handler, when it has one.
    virtual void ChangeView(int TotalCount, int ViewCount) = 0;
};

// The settings of one period slot.
class TChartSetupPropItem {
public:
    explicit TChartSetupPropItem(TChartSetupProp* AOwner);
    TChartSetupPropItem(const TChartSetupPropItem&) = delete;
    TChartSetupPropItem& operator=(const TChartSetupPropItem&) = delete;

    TChartSetupProp* Prop() const { return FProp; }
    int Period() const { return FPeriod; }
    // Gives the period to the bands and to every moving-average entry.
    void SetPeriod(int Value);
    int MaxCount = 800;
    int ViewCount() const { return FViewCount; }
    // Negative values are ignored; otherwise at least 20, then reported to the chart.
    void SetViewCount(int Value);
    // Reports a view count to the chart without storing it.
    void ChangeViewCount(int Value);
    TSetupChartItems& CandleMA() { return FCandleMA; }
    const TSetupChartItems& CandleMA() const { return FCandleMA; }
    TSetupChartItems& VolumeMA() { return FVolumeMA; }
    const TSetupChartItems& VolumeMA() const { return FVolumeMA; }
    TSetupChartGroup* SetupGroup() const { return FSetupGroup; }
    void SetSetupGroup(TSetupChartGroup* Value);
    TChartSetupBands& SetupBands() { return FSetupBands; }
    const TChartSetupBands& SetupBands() const { return FSetupBands; }

    void Assign(const TChartSetupPropItem& Source);
    void Save(pugi::xml_node aNode) const;
    void Load(pugi::xml_node aNode);

private:
    TChartSetupProp* FProp;
    int FPeriod = 0;
    int FViewCount = 200;
    TSetupChartItems FCandleMA;
    TSetupChartItems FVolumeMA;
    TSetupChartGroup* FSetupGroup = nullptr;
    TChartSetupBands FSetupBands;
};

class TChartSetupProp {
public:
    explicit TChartSetupProp(TChartSetupPropOwner* AOwner = nullptr);
    TChartSetupProp(const TChartSetupProp&) = delete;
    TChartSetupProp& operator=(const TChartSetupProp&) = delete;
    ~TChartSetupProp();

    static constexpr const char* DefaultBuySound = "매수신호.wav";
    static constexpr const char* DefaultSellSound = "매도신호.wav";

    TChartSetupPropOwner* Owner() const { return FOwner; }

    bool Changed = false;
    bool CandleSkip = false;
    std::string Today; // YYYYMMDD; the date the alarm lines are placed on
    std::array<std::string, 3> AlarmTime;  // HHMMSS
    std::array<std::string, 3> AlarmTitle; // empty: HH:MM of the time
    std::array<bool, 3> AlarmCheck{};
    bool FirstAdd = true;
    bool LeftLable = true;
    bool RightLable = true;
    bool SeparateWide = false;
    bool VisibleLock = false;
    int Period = 0;
    int Step = 0;
    std::string Market, Code, CodeName, SubCode, GroupCode;
    bool SignalSound = false;
    bool CandleFront = false;
    bool CandleHighLow = false;
    bool AdjustStock = false;
    bool VertLineVisible = false;
    bool HorzLineVisible = true;
    bool DateLineVisible = false;
    int VertLineStyle = 1;
    int HorzLineStyle = 1;
    int DateLineStyle = 0;
    int SeparateWidth = 2;
    int LegendGap = 4;
    int BackColor = 0xFFFFFF;
    int VertLineColor = 0xC0C0C0;
    int HorzLineColor = 0x800080;
    int DateLineColor = 0xC0C0C0;
    int SeparateColor = 0xAFAFAF;
    std::string SignalBuySound;
    std::string SignalSellSound;
    QImage CloseButton; // the pane close button; the chart supplies the picture
    QFont LegendFont, PriceFont, GoldDeadFont;
    int CrossLabelColor = 0x00FFFF;
    int CrossLabelFontColor = 0;
    int CursorType = 0;

    int Count() const { return static_cast<int>(FItems.size()); }
    TChartSetupPropItem* Items(int i) const;
    // The item of period 1..7; nullptr otherwise.
    TChartSetupPropItem* GetProp(int aPeriod) const { return Items(aPeriod - 1); }
    TChartSetupPropItem* CurrentProp() const { return GetProp(Period); }
    TChartSetupBands* GetBands(int aPeriod) const;
    TChartSetupBands* CurrentBands() const { return GetBands(Period); }
    int MaxCount() const;
    int ViewCount() const;

    TKivChartSetup* Setup() const { return FSetup; }
    // Gives item i the catalogue group of period i + 1 (nullptr for none).
    void SetSetup(TKivChartSetup* Value);

    const std::string& Key() const { return FKey; }
    // "market.code.period.step": exactly four pieces set market, code,
    // period (Changed when it differs) and step; anything else clears them.
    void SetKey(std::string_view Value);

    int RightMargin() const { return FRightMargin; }
    // Ignored below 0 or when unchanged; otherwise also the chart's margin.
    void SetRightMargin(int Value);

    // Whether the current period's price pane draws its value axis inverted.
    bool IsInvert() const;
    // Applies margins, time grid and colour to the owner chart.
    void UpdateProp();

    void Assign(const TChartSetupProp& Source);
    void Save(pugi::xml_node aNode) const;
    void Load(pugi::xml_node aNode);

private:
    TChartSetupPropOwner* FOwner;
    TKivChartSetup* FSetup = nullptr;
    std::string FKey;
    int FRightMargin = 20;
    std::array<std::unique_ptr<TChartSetupPropItem>, 7> FItems;
};
