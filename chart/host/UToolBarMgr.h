#pragma once
// The quick strategy buttons on the right of the toolbar: one 22 x 22 button
// per catalogue indicator or signal that has a picture, plus five special
// buttons. A button adds, removes or steps the mode of its strategy on the
// active chart, switches a setting of the moving average, or changes the
// active cell's period; after a change of the active cell the buttons show
// what that chart holds. The pictures are the library's own (drawn when the
// strip is made), named after their strategy in upper case without blanks.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QPointer>

#include <pugixml.hpp>

#include "UKivChartDef.h"

class QToolButton;
class QWidget;
class TKivChart;
class TKivChartSetup;
class TToolBarMgr;
class TfrmMain;

// The library's button pictures by name: the pictures it carries (NAME, or
// NAME0..NAMEn for a strategy with modes); a strategy without one of them
// gets no button.
class TStrategyPictures {
public:
    static constexpr int kPictureSize = 20;
    // The smallest caption text, in pixels.
    static constexpr int kCaptionMinPixels = 9;

    void Build();
    bool Exists(const std::string& Name) const { return FList.count(Name) != 0; }
    QPixmap Picture(const std::string& Name) const;
    std::vector<std::string> Names() const;
    // The picture name of a strategy: upper case, blanks removed.
    static std::string NormalName(const std::string& Strategy);
    // The caption drawn on a carried picture (lines split by a line feed);
    // empty for a name the library has no picture of.
    static QString Caption(const std::string& Name);
    // The font a caption is drawn in: the largest whose lines fit the
    // picture, never below kCaptionMinPixels.
    static QFont CaptionFont(const QString& Caption);
    // One picture: the caption on a tile; Mode -1 a plain button's, 0 "no
    // mode on", k mode k - 1 on.
    static QPixmap Draw(const QString& Caption, int Mode);

private:
    std::map<std::string, QPixmap> FList;
};

class TToolBarItem {
public:
    TToolBarItem(TToolBarMgr* Owner, int Index, TChartType ChartType, int ModeCnt, const std::string& Strategy);
    ~TToolBarItem();
    TToolBarItem(const TToolBarItem&) = delete;
    TToolBarItem& operator=(const TToolBarItem&) = delete;

    QToolButton* FBtn = nullptr;
    std::vector<QIcon> FImages;
    TChartType FChartType;
    int FModeCnt;
    std::string FStrategy;
    QPixmap Glyph;

    bool Visible() const;
    void SetVisible(bool Value);
    // The picture shown by a button with modes.
    int Picture() const { return FPicture; }
    void SetPicture(int Index);
    // The element name in the main settings: "CHART"/"SIGNAL" + strategy.
    std::string XmlName() const;

private:
    TToolBarMgr* FToolBarMgr;
    int FPicture = 0;
};

class TToolBarMgr {
public:
    explicit TToolBarMgr(QWidget* Owner);
    ~TToolBarMgr();
    TToolBarMgr(const TToolBarMgr&) = delete;
    TToolBarMgr& operator=(const TToolBarMgr&) = delete;

    TKivChart* Chart() const;
    void SetChart(TKivChart* Value);
    void SetfrmMain(TfrmMain* Value) { FfrmMain = Value; }
    QWidget* ToolBar() const { return FToolBar; }
    void SetToolBar(QWidget* Value) { FToolBar = Value; }
    QWidget* Owner() const { return FOwner; }
    const TStrategyPictures& Pictures() const { return FPictures; }
    const std::vector<std::string>& BmpList() const { return FBmpList; }

    int Count() const { return static_cast<int>(FItems.size()); }
    TToolBarItem* Items(int i) const;
    // The item of that chart type and strategy name; nullptr when none.
    TToolBarItem* Find(TChartType ChartType, const std::string& Strategy) const;

    void Initialize();
    TToolBarItem* AddItem(TChartType ChartType, int iModeCnt, const std::string& sStrategy);
    void ChangeChart();
    void Reset();
    void SetButton(TChartType ChartType, int iMode, int iState, const std::string& sStrategy);
    void SaveXml(pugi::xml_node Node) const;
    void LoadXml(pugi::xml_node Node);

    void ModeButtonClick(TToolBarItem* Item);
    void StrategyButtonClick(TToolBarItem* Item);
    void ShowBaseLine(TToolBarItem* Item);

private:
    QWidget* FOwner;
    QWidget* FToolBar = nullptr;
    QPointer<TKivChart> FChart;
    TfrmMain* FfrmMain = nullptr;
    int FOrder = 1;
    bool FInitialized = false;
    TStrategyPictures FPictures;
    std::vector<std::string> FBmpList;
    std::vector<std::unique_ptr<TToolBarItem>> FItems;
};
