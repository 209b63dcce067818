/*
 * Keeps each bar's signal marks in a map from bar index to an owned list and lays them out as
 * stacked pictures. Signal is the path that creates or drops a list, adding or deleting the series
 * point with the same X alongside, and it stores the bar's low or high on the list, which each
 * item copies. LayOut computes picture rectangles and label rows: drawPoint runs it with a canvas,
 * and drawMark runs it again without one before drawing labels. drawSeries and FindYMinMax read
 * the last picture size that LayOut leaves behind.
 */
#include "UKivSignalSeries.h"

#include "KitAxis.h"
#include "KitChart.h"

#include <algorithm>

// ---- TSignalList ------------------------------------------------------------

TSignalInfo* TSignalList::Find(TChartFunction* csFunc, std::string_view SignalName, int SellBuy, int Image) const
{
    // Searches from the back, so the most recently appended match wins; kind and picture 0 act as
    // wildcards.
    for (auto it = FList.rbegin(); it != FList.rend(); ++it) {
        const TSignalInfo& s = **it;
        if (s.FFunc != csFunc || s.FSignalName != SignalName)
            continue;
        if (SellBuy != 0 && s.FSellBuy != SellBuy)
            continue;
        if (Image != 0 && s.FImage != Image)
            continue;
        return it->get();
    }
    return nullptr;
}

TSignalInfo* TSignalList::Signal(TChartFunction* csFunc, std::string_view SignalName, int SellBuy, int Image,
    std::string_view Mark, double OrderPrice, int OrderQty, int ClientUse)
{
    TSignalInfo* s = Find(csFunc, SignalName, SellBuy, Image);
    if (!s) {
        FList.push_back(std::make_unique<TSignalInfo>());
        s = FList.back().get();
        s->FOwner = this;
        s->FFunc = csFunc;
        s->FSignalName = std::string(SignalName);
        s->FSellBuy = SellBuy;
        s->FImage = Image;
    }
    s->FOrderPrice = OrderPrice;
    s->FOrderQty = OrderQty;
    s->FClientUse = ClientUse;
    s->FMark = std::string(Mark);
    // The list's low, high and time are copied at each call, so an item holds the values current
    // when it was last given, not later changes to the list.
    s->FHigh = FHigh;
    s->FLow = FLow;
    s->FTime = FTime;
    return s;
}

int TSignalList::NotSignal(TChartFunction* csFunc, std::string_view SignalName, int SellBuy)
{
    std::erase_if(FList, [&](const std::unique_ptr<TSignalInfo>& s) {
        return s->FFunc == csFunc && s->FSignalName == SignalName && (SellBuy == 0 || s->FSellBuy == SellBuy);
    });
    return 0;
}

void TSignalList::ClearSignal(TChartFunction* csFunc)
{
    std::erase_if(FList, [&](const std::unique_ptr<TSignalInfo>& s) { return s->FFunc == csFunc; });
}

TSignalInfo* TSignalList::Items(int i) const
{
    if (i < 0 || i >= Count())
        return nullptr;
    return FList[static_cast<std::size_t>(i)].get();
}

// ---- pictures and labels ---------------------------------------------------

TMarkPicture SignalPicture(int SellBuy, int Image)
{
    // Only kind 2 picks from the buy table; every other kind, including 0 and 4, reads the second
    // switch. E.g. kind 2 with picture 10 gives Smile2, kind 1 with picture 10 gives Smile3.
    if (SellBuy == 2) {
        switch (Image) {
        case 1: return TMarkPicture::Buy2;
        case 2: return TMarkPicture::Buy3;
        case 9: return TMarkPicture::Smile1;
        case 10: return TMarkPicture::Smile2;
        case 11: return TMarkPicture::BigSmile1;
        case 12: return TMarkPicture::BigSmile2;
        default: return TMarkPicture::Buy1;
        }
    }
    switch (Image) {
    case 1: return TMarkPicture::Sell2;
    case 2: return TMarkPicture::Sell3;
    case 3: return TMarkPicture::LossCut;
    case 4: return TMarkPicture::Apple;
    case 5: return TMarkPicture::Insurance;
    case 9: return TMarkPicture::Smile1;
    case 10: return TMarkPicture::Smile3;
    case 11: return TMarkPicture::BigSmile1;
    case 12: return TMarkPicture::BigSmile3;
    default: return TMarkPicture::Sell1;
    }
}

bool SignalLabelShown(int SellBuy, int Image)
{
    // Labels are hidden for kinds 1 and 3 with picture numbers 3 to 8; e.g. kind 1 with picture 3
    // (LossCut) shows no label, while kind 2 always shows one.
    return !((SellBuy == 1 || SellBuy == 3) && Image >= 3 && Image <= 8);
}

// ---- TSignalSeries ----------------------------------------------------------

TSignalSeries::TSignalSeries(kit::Chart* chart)
    : kit::Series(chart)
{
    marks().transparent = true;
    marks().frameVisible = false;
}

TSignalSeries::~TSignalSeries() = default;

TSignalList* TSignalSeries::List(int XValue) const
{
    auto it = FLists.find(XValue);
    return it == FLists.end() ? nullptr : it->second.get();
}

TSignalList* TSignalSeries::Signal(TChartFunction* csFunc, int XValue, int SellBuy, double YValue,
    std::string_view SignalName, int Image, std::string_view Mark)
{
    const int idx = indexOfX(XValue);
    if (idx >= 0) {
        TSignalList* list = List(XValue);
        if (!list) // a point without a list cannot arise; keep the pair whole anyway
            list = FLists.emplace(XValue, std::make_unique<TSignalList>()).first->second.get();
        // Removal drops every kind of that name for csFunc only; marks of other functions keep the
        // list and point alive.
        if (SellBuy == 0) {
            list->NotSignal(csFunc, SignalName, 0);
            if (list->Count() == 0) {
                FLists.erase(XValue);
                deletePoint(idx);
                return nullptr;
            }
            return list;
        }
        // The new price goes on the list before list->Signal, so the updated or appended item
        // copies it.
        if (IsBuySideKind(SellBuy))
            list->FLow = YValue;
        else
            list->FHigh = YValue;
        list->Signal(csFunc, SignalName, SellBuy, Image, Mark, 0, 0, 0);
        dataChanged();
        return list;
    }
    if (SellBuy == 0)
        return nullptr;
    auto owned = std::make_unique<TSignalList>();
    TSignalList* list = owned.get();
    list->FXValue = XValue;
    // the first item copies the list's low and high while they are still 0
    list->Signal(csFunc, SignalName, SellBuy, Image, Mark, 0, 0, 0);
    if (IsBuySideKind(SellBuy))
        list->FLow = YValue;
    else
        list->FHigh = YValue;
    FLists[XValue] = std::move(owned);
    // The point's Y is 0; pictures stand at the list's low or high.
    addPoint(XValue, 0);
    return list;
}

void TSignalSeries::ClearSignal(TChartFunction* csFunc)
{
    for (auto& [x, list] : FLists)
        list->ClearSignal(csFunc);
    // One change notice covers all bars at once.
    dataChanged();
}

std::vector<TSignalInfo> TSignalSeries::FuncMarks(TChartFunction* csFunc, int XValue) const
{
    std::vector<TSignalInfo> marks;
    if (const TSignalList* list = List(XValue))
        for (int k = 0; k < list->Count(); ++k)
            if (list->Items(k)->FFunc == csFunc) {
                // With the bar's low and high as the list holds them now.
                marks.push_back(*list->Items(k));
                marks.back().FLow = list->FLow;
                marks.back().FHigh = list->FHigh;
            }
    return marks;
}

void TSignalSeries::SetFuncMarks(TChartFunction* csFunc, int XValue, const std::vector<TSignalInfo>& Marks)
{
    // csFunc's marks of the bar go name by name, then each of Marks is given
    // again at the price it stood at.
    for (TSignalList* list = List(XValue); list;) {
        const TSignalInfo* own = nullptr;
        // Only the first csFunc item is looked for. Its name is removed with every kind, and
        // Signal returns nullptr when that empties the list, ending the loop; a list that still
        // holds other functions' marks loops on until none of csFunc's remain.
        for (int k = 0; k < list->Count() && own == nullptr; ++k)
            if (list->Items(k)->FFunc == csFunc) own = list->Items(k);
        if (own == nullptr) break;
        list = Signal(csFunc, XValue, 0, 0, own->FSignalName, 0, {});
    }
    for (const TSignalInfo& m : Marks)
        Signal(csFunc, XValue, m.FSellBuy, IsBuySideKind(m.FSellBuy) ? m.FLow : m.FHigh, m.FSignalName, m.FImage,
            m.FMark);
}

void TSignalSeries::clear()
{
    FLists.clear();
    kit::Series::clear();
}

void TSignalSeries::FindYMinMax(int XPos, int& MinPos, int& MaxPos, double& MinValue, double& MaxValue) const
{
    const TSignalList* list = List(XPos);
    const kit::Axis* axis = vertAxis();
    if (!list || list->Count() == 0 || !axis || indexOfX(XPos) < 0)
        return;
    const TSignalInfo* first = list->Items(0);
    const int kind = first->FSellBuy;
    // Only the first mark's kind decides the side, so a bar with marks on both sides widens one
    // end only.
    if (kind == 0 || kind > 7)
        return;
    if (IsBuySideKind(kind)) {
        // Works in pixel rows: the low's row is moved by the picture height plus 5, then converted
        // back to a value. E.g. a low at row 200 with a 17-pixel picture gives row 222, whose
        // value becomes a candidate minimum; it is taken only when above 0.
        const double v = axis->calcPosPoint(axis->calcPosValue(list->FLow) + PointerHeight() + 5);
        if (v > 0 && v < MinValue) {
            MinValue = v;
            MinPos = XPos;
        }
    } else {
        const double v = axis->calcPosPoint(axis->calcPosValue(list->FHigh) - PointerHeight() - 5);
        if (v > MaxValue) {
            MaxValue = v;
            MaxPos = XPos;
        }
    }
}

int TSignalSeries::pointPadding() const
{
    // Computed once per process over every picture; e.g. a widest picture of 17 gives a padding of
    // 17 / 2 + 1 = 9.
    static const int widest = [] {
        int w = 0;
        for (int p = 0; p < kMarkPictureCount; ++p)
            w = std::max(w, MarkPictureSize(static_cast<TMarkPicture>(p)).width());
        return w;
    }();
    return widest / 2 + 1;
}

void TSignalSeries::LayOut(TSignalList& List, int X, kit::Canvas* Canvas)
{
    bool firstBuy = true, firstSell = true;
    for (int k = 0; k < List.Count(); ++k) {
        TSignalInfo& s = *List.Items(k);
        const int kind = s.FSellBuy;
        if (kind == 0 || kind > 7)
            break;
        const bool buySide = IsBuySideKind(kind);
        int y;
        if (buySide)
            y = firstBuy ? paintY(List.FLow) : List.FPosBuy;
        else
            y = firstSell ? paintY(List.FHigh) : List.FPosSell;
        const TMarkPicture pic = SignalPicture(kind, s.FImage);
        // FPointerSize ends as the size of the last picture laid out, which PointerWidth and
        // PointerHeight report.
        FPointerSize = MarkPictureSize(pic);
        int next = 0;
        const QRect r = MarkPictureRect(X, y, FPointerSize, buySide, next);
        s.FPos = next;
        if (buySide) {
            List.FPosBuy = next;
            firstBuy = false;
        } else {
            List.FPosSell = next;
            firstSell = false;
        }
        // With no canvas, only the rows and the size are updated.
        if (Canvas)
            Canvas->draw(r, FPictures.Pixmap(pic));
    }
}

void TSignalSeries::drawPoint(kit::Canvas& c, int i)
{
    if (TSignalList* list = List(static_cast<int>(x(i))))
        LayOut(*list, paintX(x(i)), &c);
}

void TSignalSeries::drawMark(kit::Canvas& c, int i)
{
    TSignalList* list = List(static_cast<int>(x(i)));
    if (!list || !chart())
        return;
    // The label rows as this frame places them, also for a bar whose
    // pictures a render of part of the frame left alone.
    LayOut(*list, paintX(x(i)), nullptr);
    DrawMarkLabels(c, chart()->chartFont(), marks().textColor, paintX(x(i)), *list, SignalLabelShown);
}

void TSignalSeries::drawSeries(kit::Canvas& c)
{
    kit::Series::drawSeries(c);
    // A non-empty renderColumns list marks a render of part of the frame.
    const bool partial = chart() && !chart()->renderColumns().empty();
    if (!partial || !horizAxis() || !vertAxis())
        return;
    // A whole render ends on the last picture of the last bar in view that
    // shows one.
    const auto [first, last] = visibleRange();
    // Scans back from the last visible bar. The inner loop keeps the picture before the first
    // invalid kind, as LayOut's break does, so FPointerSize matches what a whole render's final
    // LayOut would leave.
    for (int i = last; i >= first; --i) {
        const TSignalList* list = List(static_cast<int>(x(i)));
        if (!list)
            continue;
        TMarkPicture pic{};
        bool shown = false;
        for (int k = 0; k < list->Count(); ++k) {
            const TSignalInfo& s = *list->Items(k);
            if (s.FSellBuy == 0 || s.FSellBuy > 7)
                break;
            pic = SignalPicture(s.FSellBuy, s.FImage);
            shown = true;
        }
        if (shown) {
            FPointerSize = MarkPictureSize(pic);
            return;
        }
    }
}
