#pragma once
// The signal mark series: buy and sell pictures over and under the bars of a
// pane, stacked when a bar carries several marks, each with an optional
// label. One point per marked bar (X = bar index); the point is bound to the
// bar's mark list through its X. Marks are keyed by the function that placed
// them, their name, and their kind and picture number.
#include <QSize>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KitSeriesKinds.h"
#include "UKivChartDef.h"
#include "UKivMarkPictures.h"

class TSignalList;

// Kinds of a mark: 1 sell, 2 buy; 0 clears. Kinds 2 and 4 hang under the bar.
inline bool IsBuySideKind(int SellBuy) { return SellBuy == 2 || SellBuy == 4; }

// One mark.
class TSignalInfo {
public:
    std::string FMark;              // label drawn with the picture; empty for none
    int FPos = 0;                   // pixel row of the label's top, set while drawing
    TSignalList* FOwner = nullptr;
    int FXValue = 0;
    TChartFunction* FFunc = nullptr;
    std::string FSignalName;
    std::string FDate, FTime;
    int FSellBuy = 0;
    int FOrderType = 0, FOrderQty = 0, FClientUse = 0;
    int FImage = 0;
    double FHigh = 0, FLow = 0, FOrderPrice = 0;
};

// The marks of one bar, in the order they were first placed.
class TSignalList {
public:
    TSignalList() = default;
    TSignalList(const TSignalList&) = delete;
    TSignalList& operator=(const TSignalList&) = delete;

    // The last item of that function and name and, where the argument is not
    // 0, that kind and picture; nullptr when none.
    TSignalInfo* Find(TChartFunction* csFunc, std::string_view SignalName, int SellBuy, int Image) const;
    // Updates the found item (order data, label, copies of FHigh, FLow and
    // FTime) or appends a new one. Returns the item.
    TSignalInfo* Signal(TChartFunction* csFunc, std::string_view SignalName, int SellBuy, int Image,
        std::string_view Mark, double OrderPrice, int OrderQty, int ClientUse);
    // Removes every item of that function and name whose kind is SellBuy
    // (any kind when 0). Returns 0.
    int NotSignal(TChartFunction* csFunc, std::string_view SignalName, int SellBuy);
    // Removes every item of that function.
    void ClearSignal(TChartFunction* csFunc);
    void Clear() { FList.clear(); }
    int Count() const { return static_cast<int>(FList.size()); }
    // nullptr outside 0..Count - 1.
    TSignalInfo* Items(int i) const;

    double FLow = 0;  // price under which buy-side pictures hang
    double FHigh = 0; // price over which sell-side pictures stand
    int FXValue = 0;
    int FPosBuy = 0, FPosSell = 0; // next picture rows, set while drawing
    std::string FTime;

private:
    std::vector<std::unique_ptr<TSignalInfo>> FList;
};

// Which picture a mark of this kind and picture number shows.
TMarkPicture SignalPicture(int SellBuy, int Image);
// Whether a mark of this kind and picture number shows its label.
bool SignalLabelShown(int SellBuy, int Image);

class TSignalSeries : public kit::Series {
public:
    explicit TSignalSeries(kit::Chart* chart = nullptr);
    ~TSignalSeries() override;
    kit::SeriesKind kind() const override { return kit::SeriesKind::ImagePoint; }

    // Places (kind 1 to 7) or removes (kind 0) a mark of csFunc on bar
    // XValue; YValue is the bar's low for buy-side kinds, its high for the
    // others. Returns the bar's list, nullptr when the bar has none after.
    TSignalList* Signal(TChartFunction* csFunc, int XValue, int SellBuy, double YValue,
        std::string_view SignalName, int Image, std::string_view Mark);
    // Removes every mark of csFunc; points stay, also with empty lists.
    void ClearSignal(TChartFunction* csFunc);
    // Copies of csFunc's marks on bar XValue, in their order, each with the
    // bar's low and high as the bar's list holds them.
    std::vector<TSignalInfo> FuncMarks(TChartFunction* csFunc, int XValue) const;
    // Bar XValue holds Marks as csFunc's marks in place of those it held
    // (each given again, at the low or high it carries).
    void SetFuncMarks(TChartFunction* csFunc, int XValue, const std::vector<TSignalInfo>& Marks);
    // Frees every point's list, then clears the points.
    void clear() override;
    // The list of bar XValue, nullptr when none.
    TSignalList* List(int XValue) const;

    // Widens MinValue / MaxValue to take in the picture of the first mark on
    // bar XPos (rows converted back to values through the vertical axis).
    void FindYMinMax(int XPos, int& MinPos, int& MaxPos, double& MinValue, double& MaxValue) const;

    kit::Color BuyColor() const { return FPictures.BuyColor(); }
    kit::Color SellColor() const { return FPictures.SellColor(); }
    void SetBuyColor(kit::Color Value) { FPictures.SetBuyColor(Value); }
    void SetSellColor(kit::Color Value) { FPictures.SetSellColor(Value); }
    const TMarkPictureSet& Pictures() const { return FPictures; }

    // The size of the last picture drawn (17 x 17 before the first).
    int PointerWidth() const { return FPointerSize.width(); }
    int PointerHeight() const { return FPointerSize.height(); }

    // Draws the points and labels; a render of part of the frame leaves the
    // size of the last picture as a whole render would (PointerHeight widens
    // the vertical range).
    void drawSeries(kit::Canvas& c) override;

protected:
    // A bar's pictures stand on its own column and reach half the widest
    // picture to either side: a render of part of the frame draws only the
    // pictures of the bars in its columns.
    bool localPoints() const override { return true; }
    int pointPadding() const override;
    void drawPoint(kit::Canvas& c, int i) override;
    void drawMark(kit::Canvas& c, int i) override;

private:
    // Places the pictures of a bar's list, each side stacked away from the
    // bar's low or high from where the first of that side stands: each
    // mark's label row, the list's next rows and the last picture's size;
    // onto the canvas when one is given.
    void LayOut(TSignalList& List, int X, kit::Canvas* Canvas);

    std::map<int, std::unique_ptr<TSignalList>> FLists;
    TMarkPictureSet FPictures;
    QSize FPointerSize{17, 17};
};
