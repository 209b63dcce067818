// The price function and the moving average with their real output object
// on a chart: plot renames reaching the plots, the series they set up, the
// box on the pane, the direction-change blink, and what they draw on the
// canvas (price box, extreme labels, level texts, TC and GD lines).
#include <gtest/gtest.h>

#include <functional>

#include <QImage>

#include "KitSeriesKinds.h"
#include "UKivAnnotationTool.h"
#include "UKivCandleExSeries.h"
#include "UKivChartDef.h"
#include "UKivChartRegistry.h"
#include "UKivChartUtil.h"
#include "UKivColorLineTool.h"
#include "UKivFuncCandle.h"
#include "UKivFuncMovAvg.h"
#include "UKivLineSeries.h"
#include "UKivScriptObject.h"
#include "UKivSellBuySeries.h"
#include "func_harness.h"
#include "script_fixture.h"

using namespace kivtest;

namespace {

// A pane of 800 x 400 whose value axis spans the chart rectangle, with an
// 80-pixel right margin for the price box.
struct TPane : TChartParent {
    TPane()
    {
        Widget.setAttribute(Qt::WA_DontShowOnScreen);
        Widget.setMargins(10, 10, 80, 10);
        Widget.bottomAxis().gridVisible = false;
        Widget.bottomAxis().labelsVisible = false;
        Axis->gridVisible = false;
        Axis->labelsVisible = false;
    }
};

struct TOnChart {
    TPane Pane;
    std::unique_ptr<TSetupChartItems> List;
    TSetupChartItem* Item = nullptr;
    std::unique_ptr<TInterFunction> Func;

    TKivScriptObject& Script() const { return *dynamic_cast<TKivScriptObject*>(Func->Script()); }
    template <class T> T& As() const { return static_cast<T&>(*Func); }
};

std::unique_ptr<TOnChart> StartOnChart(TFunctionClass aClass, TKivChartQuote& Store, const TQuoteValuePtr& Series,
                                       const std::function<void(TSetupChartItem&)>& Prepare = {})
{
    auto run = std::make_unique<TOnChart>();
    run->List = std::make_unique<TSetupChartItems>(nullptr, ctChart, Series->Period());
    run->Item = run->List->Add(aClass);
    if (Prepare) Prepare(*run->Item);
    run->Func.reset(dynamic_cast<TInterFunction*>(CreateFunction(aClass)));
    run->Pane.Item = run->Item;
    run->Pane.Store = &Store;
    run->Item->Func = run->Func.get();
    run->Func->SetScript(std::make_unique<TKivScriptObject>(run->Func.get()));
    run->Func->SetQuote(&Store);
    run->Func->SetQuoteValue(Series);
    run->Func->SetParent(&run->Pane);
    run->Func->Initialize();
    return run;
}

void SetVar(TSetupChartItem& item, const char* name, int value) { item.Vars.Find(name)->SetAsInteger(value); }

// What one Draw and DrawReverse of a function did to the pane's text points.
struct TDrawn {
    QImage Image;
    QPoint TopLeft, BottomLeft, RightTop, RightBottom;
    int Top = 0, Bottom = 0, Right = 0;
};

// Renders the pane with the function's Draw and DrawReverse run after the
// series, as the chart runs them; the series themselves are hidden so that
// only the function's drawings show.
TDrawn Render(TOnChart& run, double Low, double High)
{
    kit::Chart& chart = run.Pane.Widget;
    chart.bottomAxis().setMinMax(-0.5, run.Func->QuoteValue()->Count() - 0.5);
    run.Pane.Axis->setMinMax(Low, High);
    for (int i = 0; i < chart.seriesCount(); ++i) chart.series(i)->setActive(false);
    TDrawn d;
    d.Top = chart.chartRect().top() + 3;
    d.Bottom = chart.chartRect().bottom() - 15;
    d.Right = chart.bottomAxis().iEndPos();
    chart.onAfterDraw = [&](kit::Canvas&) {
        const int left = chart.margins().left() + 3;
        d.TopLeft = d.BottomLeft = QPoint(left, d.Top);
        d.RightTop = QPoint(d.Right, d.Top);
        d.RightBottom = QPoint(d.Right, d.Bottom);
        run.Func->Draw(d.Top, d.Bottom, left, d.Right, d.TopLeft, d.BottomLeft, d.RightTop, d.RightBottom);
        run.Func->DrawReverse(d.Top, d.Bottom, left, d.Right, d.TopLeft, d.BottomLeft, d.RightTop, d.RightBottom);
    };
    chart.repaintChart();
    d.Image = chart.snapshot();
    chart.onAfterDraw = nullptr;
    return d;
}

// Pixels inside r of about colour c (text is drawn smoothed).
int Ink(const QImage& img, const QRect& r, kit::Color c)
{
    const QColor want = kit::toQColor(c);
    int n = 0;
    const QRect area = r & img.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor got = img.pixelColor(x, y);
            const int dr = got.red() - want.red(), dg = got.green() - want.green(), db = got.blue() - want.blue();
            n += dr * dr + dg * dg + db * db < 90 * 90;
        }
    return n;
}

constexpr kit::Color kRed = 0x0000FF;
constexpr kit::Color kBlue = 0xFF0000;
constexpr kit::Color kGreen = 0x008000;

}  // namespace

// ---- MA -------------------------------------------------------------------------

TEST(MovAvgOnChart, RenamedPlotsReceiveTheAveragesWithoutNewPlots)
{
    TKivChartQuote store;
    TQuoteValuePtr series = MakeSeries(store, RandomWalk(5, 40));
    auto run = StartOnChart(&kivclass::TMovAvgFunction, store, series);
    const TPlotList& plots = run->Script().PlotList();
    auto names = [&] {
        std::vector<std::string> r;
        for (int p = 0; p < plots.Count(); ++p) r.push_back(plots[p]->ChartName());
        return r;
    };
    // The average of the last n closes, as the line's newest point holds it.
    auto average = [&](int n) {
        double sum = 0;
        for (int k = 0; k < n; ++k) sum += series->Close()->GetValue(39 - k);
        return sum / n;
    };
    auto newest = [&](int p) {
        const kit::Series* s = plots[p]->ChartSeries();
        return s->count() > 0 ? s->y(s->count() - 1) : -1.0;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"MA_5", "MA_4", "5"}));
    EXPECT_DOUBLE_EQ(newest(0), average(5));
    EXPECT_DOUBLE_EQ(newest(1), average(4));
    EXPECT_EQ(plots[0]->ChartSeries()->title, QString("MA_5"));

    // A new period swaps names between the plots (MA_5 moves from the first to the second).
    SetVar(*run->Item, "PERIOD", 6);
    run->Func->Reset();
    EXPECT_EQ(names(), (std::vector<std::string>{"MA_6", "MA_5", "6"}));
    EXPECT_EQ(run->Item->Plots.Items(1)->Name, "MA_5");
    EXPECT_DOUBLE_EQ(newest(0), average(6));
    EXPECT_DOUBLE_EQ(newest(1), average(5));

    // The n - 1 line is hidden; the mark plot's arrows take the line's direction colours.
    EXPECT_TRUE(plots[0]->ChartSeries()->active());
    EXPECT_FALSE(plots[1]->ChartSeries()->active());
    auto* marks = dynamic_cast<TSellBuySeries*>(plots[2]->ChartSeries());
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->BuyColor(), kit::Color(run->Item->Plots.GetPlotVarInt("MA_6", "COLOR_UP")));
    EXPECT_EQ(marks->SellColor(), kit::Color(run->Item->Plots.GetPlotVarInt("MA_6", "COLOR_DOWN")));
}

TEST(MovAvgOnChart, AFullRunAfterAnyChangeOfThePricesShowsWhatAFreshSeriesShows)
{
    // The close column keeps its running sums from one full run to the next;
    // after each way the prices change, a full run must show what the same
    // bars show loaded afresh (a kept sum the change missed would not).
    std::vector<TBar> bars = RandomWalk(8, 80);
    TKivChartQuote store;
    TQuoteValuePtr series = MakeSeries(store, bars);
    auto period20 = [](TSetupChartItem& i) { SetVar(i, "PERIOD", 20); };
    auto run = StartFunction(&kivclass::TMovAvgFunction, store, series, period20);
    auto addBar = [&](const TBar& b) { series->AddOHLC(b.Date, b.Time, b.O, b.H, b.L, b.C, b.V, b.V * b.C, 0); };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"a close inside",
         [&] {
             bars[30].C += 170;
             series->Close()->SetItem(30, bars[30].C);
         }},
        {"the last close",
         [&] {
             bars.back().C -= 90;
             series->Close()->SetItem(series->Count() - 1, bars.back().C);
         }},
        {"a bar appended",
         [&] {
             TBar b = RandomWalk(9, 81).back();
             b.Date = "20991231";
             bars.push_back(b);
             addBar(b);
         }},
        {"a bar before the first",
         [&] {
             TBar b = bars.front();
             b.Date = "20000103";
             b.C += 400;
             bars.insert(bars.begin(), b);
             series->AddHeadOHLC(b.Date, b.Time, b.O, b.H, b.L, b.C, b.V, b.V * b.C, 0);
         }},
        {"cleared and loaded again",
         [&] {
             bars = RandomWalk(10, 70);
             series->Clear();
             series->AddChart(&FixtureChart);
             for (const TBar& b : bars) addBar(b);
         }},
    };
    for (const Change& change : changes) {
        change.apply();
        run->Func->Reset();
        TKivChartQuote freshStore;
        TQuoteValuePtr fresh = MakeSeries(freshStore, bars);
        auto expected = StartFunction(&kivclass::TMovAvgFunction, freshStore, fresh, period20);
        EXPECT_EQ(run->Snapshot(), expected->Snapshot()) << change.what;
    }
}

TEST(MovAvgOnChart, AFreshDirectionChangeRecoloursTheLastFourPointsUntilTheNextExecution)
{
    // The 3-bar average falls, then turns up on the last bar.
    std::vector<TBar> bars = Closes({100, 99, 98, 97, 96, 95, 94, 93, 92, 91, 120});
    TKivChartQuote store;
    TQuoteValuePtr series = MakeSeries(store, {bars.begin(), bars.end()});
    auto run = StartOnChart(&kivclass::TMovAvgFunction, store, series, [](TSetupChartItem& i) {
        SetVar(i, "PERIOD", 3);
        SetVar(i, "UD_BLINK", 3);
    });
    auto* line = dynamic_cast<TLineExSeries*>(run->Script().PlotList()[0]->ChartSeries());
    ASSERT_NE(line, nullptr);
    const int n = line->count();
    ASSERT_GT(n, 4);
    for (int i = 0; i < n; ++i) EXPECT_EQ(line->pointColor(i), i >= n - 4 ? 0x0A0AFFu : kit::clDefault) << i;
    EXPECT_EQ(line->TargetColor(), 0x0A0AFFu);
    EXPECT_EQ(line->InvertColor, 0xFFC8FFu);
    EXPECT_TRUE(line->Blink());

    // An update that keeps the average falling takes the recolouring back.
    series->Update(bars[10].Date, bars[10].Time, 80, 100, 0, 0);
    run->Func->Execute(10);
    for (int i = 0; i < n; ++i) EXPECT_EQ(line->pointColor(i), kit::clDefault) << i;

    // Back up, then a new bar: the recoloured points get their colours back.
    series->Update(bars[10].Date, bars[10].Time, 120, 100, 0, 0);
    run->Func->Execute(10);
    EXPECT_EQ(line->pointColor(n - 1), 0x0A0AFFu);
    TBar next = bars[10];
    next.Date = "20990101";
    next.O = next.H = next.L = next.C = 121;
    Tick(series, {}, next, true);
    run->Func->LastAdd(series->Count() - 1, {});
    for (int i = 0; i < n; ++i) EXPECT_EQ(line->pointColor(i), kit::clDefault) << i;
    EXPECT_EQ(line->pointColor(n), kit::clDefault) << "rising again is no fresh change";
}

TEST(MovAvgOnChart, TheBoxJoinsThePaneAndTheBaseLineShowsOnlyInTheBoxLineMode)
{
    TKivChartQuote store;
    TQuoteValuePtr series = MakeSeries(store, RandomWalk(9, 30));
    auto run = StartOnChart(&kivclass::TMovAvgFunction, store, series, [](TSetupChartItem& i) {
        i.SetMode(3);
        SetVar(i, "BX_WIDTH", 4);
    });
    auto& f = run->As<TMovAvgFunction>();
    const kit::ShapeSeries& box = static_cast<TScriptShape*>(f.Box())->Series();
    EXPECT_EQ(box.chart(), &run->Pane.Widget);
    EXPECT_EQ(box.vertAxis(), run->Pane.Axis);
    EXPECT_EQ(box.pen.width, 4) << "the width setting holds from the first run";
    ASSERT_NE(f.BoxLabel(), nullptr);
    const TAnnotationExTool& label = static_cast<TScriptLabel*>(f.BoxLabel())->Tool();
    EXPECT_EQ(label.chart(), &run->Pane.Widget);
    EXPECT_EQ(label.ownerAs<TChartFunction>(), static_cast<TChartFunction*>(&f));
    EXPECT_TRUE(label.Text().isEmpty());
    EXPECT_FALSE(label.Shape().visible);

    TBaseItem* base = run->Script().BaseList().Find("MA");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(base->Base(), nullptr);
    EXPECT_TRUE(base->Base()->active());
    EXPECT_TRUE(base->Base()->TextVisible);
    EXPECT_EQ(base->Base()->Text, f.BaseText());
    EXPECT_FALSE(box.active());

    for (int mode : {0, 1, 2}) {
        run->Item->SetMode(mode);
        run->Func->Reset();
        EXPECT_FALSE(base->Base()->active()) << mode;
        EXPECT_EQ(box.active(), mode != 0) << mode;
    }
}

TEST(MovAvgOnChart, DrawsTheBoxChangeTheTCLinesAndTheGDLevel)
{
    TKivChartQuote store;
    TQuoteValuePtr series = MakeSeries(store, RandomWalk(4, 80));
    auto run = StartOnChart(&kivclass::TMovAvgFunction, store, series, [](TSetupChartItem& i) {
        i.SetMode(1);
        i.Vars.Find("TC")->SetAsBoolean(true);
        i.Vars.Find("GD")->SetAsBoolean(true);
        i.Plots.SetPlotVar("MA1", "COLOR", TSetupValue(int(kGreen)));
    });
    auto& f = run->As<TMovAvgFunction>();
    const TDrawn d = Render(*run, 9000, 11000);
    const kit::TextMetrics m(run->Pane.Widget.chartFont());

    // Three TC lines on a day chart, each a text height + 3 below the last.
    const auto lines = f.TCLines();
    ASSERT_EQ(lines.size(), 3u);
    const int h = m.height("국");
    EXPECT_EQ(d.RightTop.y(), d.Top + 3 * (h + 3));
    const int x = d.Right - m.width(QString::fromStdString(lines.front().Text)) - 10;
    EXPECT_EQ(d.RightTop.x(), x);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const QRect r(x, d.Top + int(k) * (h + 3), d.Right - x, h);
        EXPECT_GT(Ink(d.Image, r, kit::Color(lines[k].Color)), 0) << lines[k].Text;
    }

    // The GD level in the line's colour at the bottom right, bold 10 points.
    kit::Font gdFont = run->Pane.Widget.chartFont();
    gdFont.sizePt = 10;
    gdFont.bold = true;
    const int gdWidth = kit::TextMetrics(gdFont).width(QString::fromStdString(f.GDText()));
    EXPECT_EQ(d.RightBottom.x(), d.Right - gdWidth);
    EXPECT_GT(Ink(d.Image, QRect(d.RightBottom.x(), d.Bottom, gdWidth, h), kGreen), 0);

    // The box's change ends at the box's right edge, above its top.
    const kit::ShapeSeries& box = static_cast<TScriptShape*>(f.Box())->Series();
    const int x0 = box.calcXPosValue(box.x(0));
    const int y0 = box.calcYPosValue(box.y(0));
    const kit::Color gap = f.BoxGap() >= 0 ? kRed : kBlue;
    EXPECT_GT(Ink(d.Image, QRect(x0 - 40, y0 - h - 2, 40, h), gap), 0);
    EXPECT_EQ(Ink(d.Image, QRect(x0 + 1, y0 - h - 2, 40, h), gap), 0);
}

// ---- 가격 -----------------------------------------------------------------------

TEST(CandleOnChart, PriceBoxShowsTheCloseWhereThePaneHasRoomForIt)
{
    struct Case {
        double Low, High;  // the pane's range; the last close is 1100
        bool Shown;
    };
    // Near the pane's end the box rises until its last row is inside.
    const Case cases[] = {{1000, 1200, true}, {1095, 1300, false}, {900, 1102, false}, {1085, 1300, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Low);
        TKivChartQuote store;
        TQuoteValuePtr series = MakeSeries(store, Closes({1000, 1050, 1080, 1100}));
        series->Group()->SetValue(kQuotePrePrice, 1080);
        auto run = StartOnChart(&kivclass::TCandleFunction, store, series);
        const TDrawn d = Render(*run, c.Low, c.High);
        const int x = run->Pane.Widget.bottomAxis().iEndPos() + 6;
        const int end = std::max(run->Pane.Axis->iStartPos(), run->Pane.Axis->iEndPos());
        const int y = std::min(run->Pane.Axis->calcPosValue(1100) - 6, end - 42);
        const QRect margin(x, 0, 800 - x, 400);
        if (!c.Shown) {
            EXPECT_EQ(Ink(d.Image, margin, kRed), 0);
            continue;
        }
        // Row 1 filled red with the price in white, rows 2 and 3 with red text.
        EXPECT_EQ(kit::fromQColor(d.Image.pixelColor(x + 1, y + 1)), kRed);
        EXPECT_EQ(kit::fromQColor(d.Image.pixelColor(799, y + 13)), kRed);
        EXPECT_GT(Ink(d.Image, QRect(x, y, 800 - x, 14), kit::clWhite), 0);
        EXPECT_GT(Ink(d.Image, QRect(x, y + 14, 800 - x, 14), kRed), 0);
        EXPECT_GT(Ink(d.Image, QRect(x, y + 28, 800 - x, 14), kRed), 0) << "the rate row";
        EXPECT_EQ(Ink(d.Image, QRect(x, y + 42, 800 - x, 20), kRed), 0);
    }
}

TEST(CandleOnChart, ExtremeLabelsPointAtTheHighestHighAndLowestLowFromTheSideWithRoom)
{
    struct Case {
        int Peak, Trough;
        bool HighRight, LowRight;
        int Width = 800;
    };
    // The high label wants its width + 200 pixels of room, the low label its
    // width. In a chart too narrow for that a high among the first bars still
    // goes right: on the left it would run past the axis start. In one too
    // narrow for a label on either side it goes where it runs less far out.
    const Case cases[] = {{5, 20, true, true},         {26, 28, false, false},     {22, 10, false, true},
                          {1, 25, true, false, 420},   {20, 25, false, false, 420}, {8, 25, true, false, 300},
                          {24, 5, false, true, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Peak << " in " << c.Width);
        std::vector<double> closes(30, 1000);
        closes[static_cast<size_t>(c.Peak)] = 1100;
        closes[static_cast<size_t>(c.Trough)] = 900;
        std::vector<TBar> bars = Closes(closes);
        for (TBar& b : bars) b.O = b.C, b.H = b.C + 1, b.L = b.C - 1;
        TKivChartQuote store;
        TQuoteValuePtr series = MakeSeries(store, bars);
        auto run = StartOnChart(&kivclass::TCandleFunction, store, series);
        run->Pane.Widget.resize(c.Width, 400);
        int minPos = 0, maxPos = 0;
        double lo = 1e18, hi = -1e18;
        run->Func->FindYMinMax(0, 29, minPos, maxPos, lo, hi);
        EXPECT_EQ(hi, 1101);
        EXPECT_EQ(lo, 899);
        const TDrawn d = Render(*run, 850, 1150);
        const kit::Axis& bottom = run->Pane.Widget.bottomAxis();
        for (auto [pos, price, right, color] :
             {std::tuple{c.Peak, 1101.0, c.HighRight, kRed}, std::tuple{c.Trough, 899.0, c.LowRight, kBlue}}) {
            const int px = bottom.calcPosValue(pos), py = run->Pane.Axis->calcPosValue(price);
            const int side = right ? 1 : -1;
            EXPECT_GT(Ink(d.Image, QRect(px + side * 20, py, 1, 1), color), 0) << "the arrow's shaft";
            EXPECT_EQ(Ink(d.Image, QRect(px - side * 20, py, 1, 1), color), 0) << "nothing on the other side";
            // The text beyond the arrow stands above the high and hangs below
            // the low, off the candles' level.
            const QRect text = right ? QRect(px + 42, py - 20, 60, 41) : QRect(px - 102, py - 20, 60, 41);
            const QRect above(text.left(), text.top(), text.width(), 16), below(text.left(), py + 5, text.width(), 16);
            const bool high = color == kRed;
            EXPECT_GT(Ink(d.Image, high ? above : below, color), 0) << "the text";
            EXPECT_EQ(Ink(d.Image, high ? below : above, color), 0) << "nothing across the level";
        }
        auto& f = run->As<TCandleFunction>();
        EXPECT_EQ(f.HighLabel(c.Peak), " 최고가 1,101 (" + FormatDateText(bars[size_t(c.Peak)].Date) + ") ");
    }
}

TEST(CandleOnChart, MinuteChartsLabelTheirExtremesWithTimes)
{
    TKivChartQuote store;
    std::vector<TBar> bars = RandomWalk(6, 40, 5);
    TQuoteValuePtr series = MakeSeries(store, bars, 5, 1);
    auto run = StartOnChart(&kivclass::TCandleFunction, store, series);
    auto& f = run->As<TCandleFunction>();
    const std::string label = f.LowLabel(7);
    EXPECT_NE(label.find("(" + FormatTimeText(bars[7].Time) + ")"), std::string::npos) << label;
    EXPECT_NE(label.find(':'), std::string::npos) << label;
}

TEST(CandleOnChart, AlarmModeTurnsTheEffectOnAndWritesTheAwaitedLevelAtTheBottomLeft)
{
    TKivChartQuote store;
    TQuoteValuePtr series = MakeSeries(store, Closes({10, 10, 11, 12, 11, 10, 13}));
    auto run = StartOnChart(&kivclass::TCandleFunction, store, series, [](TSetupChartItem& i) { i.SetMode(1); });
    auto* candles = dynamic_cast<TCandleExSeries*>(run->Script().PlotList()[0]->ChartSeries());
    ASSERT_NE(candles, nullptr);
    EXPECT_TRUE(candles->Effect());
    const TDrawn d = Render(*run, 0, 20);
    auto& f = run->As<TCandleFunction>();
    const int w = kit::TextMetrics(run->Pane.Widget.chartFont()).width(QString::fromStdString(f.LevelText().Text));
    EXPECT_EQ(d.BottomLeft.x(), 13 + w);
    EXPECT_GT(Ink(d.Image, QRect(13, d.Bottom, w, 16), kRed), 0);

    run->Item->SetMode(0);
    run->Func->Reset();
    EXPECT_FALSE(candles->Effect());
    const TDrawn plain = Render(*run, 0, 20);
    EXPECT_EQ(plain.BottomLeft.x(), 13) << "no level text in the plain mode";
}
