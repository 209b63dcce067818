/*
 * Keeps the sell/buy marks of each bar in a map from bar index to an owned list, and draws them.
 * AddSellBuy is the one path that creates or drops a list, and it adds or deletes the series point
 * with the same X at the same time, so a point and its bar's list come and go together. Drawing
 * finds the list through the point's X. Marks and SetMarks copy a bar's marks out and put them
 * back through AddSellBuy.
 */
#include "UKivSellBuySeries.h"

#include "KitChart.h"
#include "UKivSignalSeries.h"

#include <algorithm>

// ---- TSellBuyList -----------------------------------------------------------

TSellBuyInfo* TSellBuyList::Find(std::string_view Name, int SellBuy, int Image) const
{
    // Searches from the back, so when several items match, the one appended most recently wins;
    // Image 0 matches any picture.
    for (auto it = FList.rbegin(); it != FList.rend(); ++it) {
        const TSellBuyInfo& s = **it;
        if (s.FName == Name && s.FSellBuy == SellBuy && (Image == 0 || s.FImage == Image))
            return it->get();
    }
    return nullptr;
}

// Name, kind and picture number are the key: a match keeps its place in the list and only its
// price and label change, so placing a mark again never reorders the bar's stack.
TSellBuyInfo* TSellBuyList::SellBuy(std::string_view Name, double YValue, int SellBuy, int Image,
    std::string_view Mark)
{
    TSellBuyInfo* s = Find(Name, SellBuy, Image);
    if (!s) {
        FList.push_back(std::make_unique<TSellBuyInfo>());
        s = FList.back().get();
        s->FOwner = this;
        s->FName = std::string(Name);
        s->FSellBuy = SellBuy;
        s->FImage = Image;
    }
    s->FYValue = YValue;
    s->FMark = std::string(Mark);
    return s;
}

int TSellBuyList::NotSellBuy(std::string_view Name, int SellBuy)
{
    // SellBuy 0 matches every kind, so AddSellBuy's removal drops a name's buy and sell marks
    // together.
    std::erase_if(FList, [&](const std::unique_ptr<TSellBuyInfo>& s) {
        return s->FName == Name && (SellBuy == 0 || s->FSellBuy == SellBuy);
    });
    return 0;
}

TSellBuyInfo* TSellBuyList::Items(int i) const
{
    if (i < 0 || i >= Count())
        return nullptr;
    return FList[static_cast<std::size_t>(i)].get();
}

// ---- pictures and labels ---------------------------------------------------

TMarkPicture SellBuyPicture(int SellBuy, int Image)
{
    // The signal marks' pictures without the smiles: a smile's number shows
    // the kind's first arrow.
    const bool smile = Image >= 9 && Image <= 12;
    return SignalPicture(SellBuy, smile ? 0 : Image);
}

bool SellBuyLabelShown(int SellBuy, int Image) { return !((SellBuy == 1 || SellBuy == 3) && Image > 2); }

// ---- TSellBuySeries ---------------------------------------------------------

TSellBuySeries::TSellBuySeries(kit::Chart* chart)
    : kit::Series(chart)
{
    marks().transparent = true;
    marks().frameVisible = false;
}

TSellBuySeries::~TSellBuySeries() = default;

TSellBuyList* TSellBuySeries::List(int XValue) const
{
    auto it = FLists.find(XValue);
    return it == FLists.end() ? nullptr : it->second.get();
}

TSellBuyList* TSellBuySeries::AddSellBuy(int XValue, double YValue, int SellBuy, std::string_view Name, int Image,
    std::string_view Mark)
{
    const int idx = indexOfX(XValue);
    if (idx < 0) {
        // Removing a mark from a bar that has no marks does nothing.
        if (SellBuy == 0)
            return nullptr;
        auto owned = std::make_unique<TSellBuyList>();
        TSellBuyList* list = owned.get();
        list->SellBuy(Name, YValue, SellBuy, Image, Mark);
        FLists[XValue] = std::move(owned);
        // The point's Y is 0; pictures stand at each mark's own FYValue, not at the point's value.
        addPoint(XValue, 0);
        return list;
    }
    TSellBuyList* list = List(XValue);
    if (!list) // a point without a list cannot arise; keep the pair whole anyway
        list = FLists.emplace(XValue, std::make_unique<TSellBuyList>()).first->second.get();
    if (SellBuy != 0) {
        list->SellBuy(Name, YValue, SellBuy, Image, Mark);
        dataChanged();
        return list;
    }
    list->NotSellBuy(Name, 0);
    // When the last mark goes, the list and the point are erased together, and nullptr tells the
    // caller the bar is bare.
    if (list->Count() == 0) {
        FLists.erase(XValue);
        deletePoint(idx);
        return nullptr;
    }
    dataChanged();
    return list;
}

std::vector<TSellBuyInfo> TSellBuySeries::Marks(int XValue) const
{
    std::vector<TSellBuyInfo> marks;
    if (const TSellBuyList* list = List(XValue))
        for (int k = 0; k < list->Count(); ++k)
            marks.push_back(*list->Items(k));
    return marks;
}

void TSellBuySeries::SetMarks(int XValue, const std::vector<TSellBuyInfo>& Marks)
{
    // The bar's marks go name by name, then each of Marks is placed again.
    for (TSellBuyList* list = List(XValue); list && list->Count() > 0;)
        list = AddSellBuy(XValue, 0, 0, list->Items(0)->FName, 0, {});
    for (const TSellBuyInfo& m : Marks)
        AddSellBuy(XValue, m.FYValue, m.FSellBuy, m.FName, m.FImage, m.FMark);
}

void TSellBuySeries::clear()
{
    FLists.clear();
    kit::Series::clear();
}

void TSellBuySeries::drawPoint(kit::Canvas& c, int i)
{
    // X values are bar indices, so the point's X is truncated to the int map key.
    TSellBuyList* list = List(static_cast<int>(x(i)));
    if (!list)
        return;
    const int px = paintX(x(i));
    for (int k = 0; k < list->Count(); ++k) {
        TSellBuyInfo& s = *list->Items(k);
        // Items after the first kind outside 1..7 are not drawn either.
        if (s.FSellBuy < 1 || s.FSellBuy > 7)
            break;
        const TMarkPicture pic = SellBuyPicture(s.FSellBuy, s.FImage);
        int next = 0;
        const QRect r = MarkPictureRect(px, paintY(s.FYValue), MarkPictureSize(pic), IsBuySideKind(s.FSellBuy), next);
        // Records the row that MarkPictureRect hands back through next as the mark's label row.
        s.FPos = next;
        c.draw(r, FPictures.Pixmap(pic));
    }
}

void TSellBuySeries::drawMark(kit::Canvas& c, int i)
{
    const TSellBuyList* list = List(static_cast<int>(x(i)));
    if (!list || !chart())
        return;
    DrawMarkLabels(c, chart()->chartFont(), marks().textColor, paintX(x(i)), *list, SellBuyLabelShown);
}
