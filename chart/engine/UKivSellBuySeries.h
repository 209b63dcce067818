#pragma once
// The sell/buy mark series of a function's own mark plot: buy and sell
// pictures with labels, each at its own price on its bar. One point per
// marked bar (X = bar index), bound to the bar's list through its X. Marks
// are keyed by name, kind and picture number; the series belongs to one
// function.
#include <QSize>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KitSeriesKinds.h"
#include "UKivChartDef.h"
#include "UKivMarkPictures.h"

class TSellBuyList;

// One mark.
class TSellBuyInfo {
public:
    int FPos = 0; // label row, set while drawing
    TSellBuyList* FOwner = nullptr;
    int FXValue = 0;
    TChartFunction* FFunc = nullptr;
    std::string FName;
    std::string FDate, FTime;
    std::string FMark;
    int FSellBuy = 0;
    int FOrderType = 0, FOrderQty = 0;
    int FImage = 0;
    int FClientUse = 0;
    double FYValue = 0; // the price at which the picture stands
};

// The marks of one bar, in the order they were first placed.
class TSellBuyList {
public:
    TSellBuyList() = default;
    TSellBuyList(const TSellBuyList&) = delete;
    TSellBuyList& operator=(const TSellBuyList&) = delete;

    // The last item with that name and kind and, when Image is not 0, that
    // picture; nullptr when none.
    TSellBuyInfo* Find(std::string_view Name, int SellBuy, int Image) const;
    // Moves the found item to YValue with the new label, or appends one.
    TSellBuyInfo* SellBuy(std::string_view Name, double YValue, int SellBuy, int Image, std::string_view Mark);
    // Removes every item of that name whose kind is SellBuy (any kind when
    // 0). Returns 0.
    int NotSellBuy(std::string_view Name, int SellBuy);
    void Clear() { FList.clear(); }
    int Count() const { return static_cast<int>(FList.size()); }
    // nullptr outside 0..Count - 1.
    TSellBuyInfo* Items(int i) const;

private:
    std::vector<std::unique_ptr<TSellBuyInfo>> FList;
};

// Which picture a mark of this kind and picture number shows (no smiles).
TMarkPicture SellBuyPicture(int SellBuy, int Image);
// Whether a mark of this kind and picture number shows its label.
bool SellBuyLabelShown(int SellBuy, int Image);

class TSellBuySeries : public kit::Series {
public:
    explicit TSellBuySeries(kit::Chart* chart = nullptr);
    ~TSellBuySeries() override;
    kit::SeriesKind kind() const override { return kit::SeriesKind::ImagePoint; }

    // Places (SellBuy not 0) or removes (SellBuy 0: every kind of that name)
    // a mark on bar XValue. Returns the bar's list, nullptr when the bar has
    // none after.
    TSellBuyList* AddSellBuy(int XValue, double YValue, int SellBuy, std::string_view Name, int Image,
        std::string_view Mark);
    // Frees every point's list, then clears the points.
    void clear() override;
    // The list of bar XValue, nullptr when none.
    TSellBuyList* List(int XValue) const;
    // Copies of the marks of bar XValue, in their order.
    std::vector<TSellBuyInfo> Marks(int XValue) const;
    // Bar XValue holds Marks in place of the marks it held (each placed
    // again).
    void SetMarks(int XValue, const std::vector<TSellBuyInfo>& Marks);

    kit::Color BuyColor() const { return FPictures.BuyColor(); }
    kit::Color SellColor() const { return FPictures.SellColor(); }
    void SetBuyColor(kit::Color Value) { FPictures.SetBuyColor(Value); }
    void SetSellColor(kit::Color Value) { FPictures.SetSellColor(Value); }
    const TMarkPictureSet& Pictures() const { return FPictures; }

protected:
    void drawPoint(kit::Canvas& c, int i) override;
    void drawMark(kit::Canvas& c, int i) override;

private:
    std::map<int, std::unique_ptr<TSellBuyList>> FLists;
    TMarkPictureSet FPictures;
};
