// Axis placement, value <-> pixel conversion and the label pass.
#include "kit_fixture.h"

#include "KitTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using kit::Axis;

namespace {

enum class Which { Bottom, Left, CustomVertical, CustomHorizontal };

struct RoundTripCase {
    const char* name;
    Which which;
    double startPct, endPct, min, max;
    int minOffset, maxOffset;
    bool inverted;
};

TEST(AxisConversion, PixelValuePixelIsExactAndValuesStayInTheSpan)
{
    const RoundTripCase cases[] = {
        {"price pane", Which::CustomVertical, 0, 60, 1000, 2000, 18, 36, false},
        {"price pane inverted", Which::CustomVertical, 0, 60, 1000, 2000, 36, 18, true},
        {"lower pane", Which::CustomVertical, 60, 100, 0, 5e6, 5, 18, false},
        {"tiny range", Which::CustomVertical, 60, 100, 1.0, 1.0 + 1e-9, 5, 18, false},
        {"bottom bars", Which::Bottom, 0, 100, -0.5, 200, 0, 20, false},
        {"negative range", Which::CustomVertical, 20, 80, -50, -10, 0, 0, false},
        {"empty range", Which::CustomVertical, 0, 100, 7, 7, 0, 0, false},
        {"standard left axis", Which::Left, 0, 100, 0, 100, 0, 0, false},
        {"intraday horizontal axis", Which::CustomHorizontal, 0, 100, 900, 1530, 0, 0, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        kittest::Panes p;
        Axis* a = nullptr;
        switch (tc.which) {
        case Which::Bottom: a = &p.chart->bottomAxis(); break;
        case Which::Left: a = &p.chart->leftAxis(); break;
        case Which::CustomVertical: a = p.chart->addCustomAxis(Axis::Orientation::Vertical); break;
        case Which::CustomHorizontal: a = p.chart->addCustomAxis(Axis::Orientation::Horizontal); break;
        }
        a->setStartPosition(tc.startPct);
        a->setEndPosition(tc.endPct);
        a->setMinMax(tc.min, tc.max);
        a->setMinimumOffset(tc.minOffset);
        a->setMaximumOffset(tc.maxOffset);
        a->setInverted(tc.inverted);
        const int lo = std::min(a->pixelOfMinimum(), a->pixelOfMaximum());
        const int hi = std::max(a->pixelOfMinimum(), a->pixelOfMaximum());
        if (tc.min == tc.max) {
            const int mid = a->calcPosValue(tc.min);
            EXPECT_EQ(mid, a->calcPosValue(tc.min + 1e6));
            EXPECT_EQ(a->calcPosPoint(lo), tc.min);
            EXPECT_EQ(mid, (lo + hi + 1) / 2);
            continue;
        }
        for (int px = lo; px <= hi; ++px)
            ASSERT_EQ(a->calcPosValue(a->calcPosPoint(px)), px) << "pixel " << px;
        const double onePixel = std::fabs(tc.max - tc.min) / std::max(1, hi - lo);
        for (int k = 0; k <= 20; ++k) {
            const double v = tc.min + (tc.max - tc.min) * k / 20;
            const int px = a->calcPosValue(v);
            ASSERT_GE(px, lo);
            ASSERT_LE(px, hi);
            EXPECT_NEAR(a->calcPosPoint(px), v, onePixel);
        }
        // the minimum and maximum sit at their offsets from the span's ends
        if (a->isVertical() && !tc.inverted) {
            EXPECT_EQ(a->calcPosValue(tc.max), a->iStartPos() + tc.maxOffset);
            EXPECT_EQ(a->calcPosValue(tc.min), a->iEndPos() - tc.minOffset);
        } else {
            EXPECT_EQ(a->calcPosValue(tc.min), a->iStartPos() + tc.minOffset);
            EXPECT_EQ(a->calcPosValue(tc.max), a->iEndPos() - tc.maxOffset);
        }
        // outside the range the mapping extrapolates linearly
        const double below = tc.min - (tc.max - tc.min);
        EXPECT_EQ(a->calcPosValue(below) - a->calcPosValue(tc.min), a->calcPosValue(tc.min) - a->calcPosValue(tc.max));
    }
}

TEST(AxisConversion, FarValuesAndNonFiniteValuesAreClampedOrCentred)
{
    kittest::Panes p;
    p.price->setMinMax(100, 100 + 1e-13);
    EXPECT_EQ(p.price->calcPosValue(1e9), -1000000);
    EXPECT_EQ(p.price->calcPosValue(-1e9), 1000000);
    p.price->setMinMax(0, 10);
    EXPECT_EQ(p.price->calcPosValue(1e300), -1000000);
    const int mid = (p.price->pixelOfMinimum() + p.price->pixelOfMaximum() + 1) / 2;
    EXPECT_EQ(p.price->calcPosValue(std::nan("")), mid);
    EXPECT_EQ(p.price->calcPosValue(INFINITY), mid);
    // a reversed range converts by the same formulas
    p.price->setMinMax(10, 0);
    EXPECT_EQ(p.price->calcPosValue(10), p.price->pixelOfMinimum());
}

// The batch conversion a dense series draws with gives pos()'s pixel for
// every value: halves on both sides of zero, values beyond the clamp,
// infinities, NaN, and arithmetic that overflows or makes NaN itself.
TEST(AxisConversion, TheBatchConversionGivesEachValuesOwnPixel)
{
    const double inf = INFINITY, nan = std::nan("");
    const Axis::Mapping mappings[] = {
        {1000, 419.0, -120.0 / 51000, 360, false}, // a volume pane
        {0, 10.5, 1.0, 0, false},                  // halves land on .0 and .5
        {0, 0, -1.0, 0, false},                    // negative pixels, -0
        {0, 0, 1e300, 5, false},                   // overflows to infinity
        {5, 0, inf, 7, false},                     // 0 * inf is NaN
        {-inf, 0, 1.0, 3, false},                  // v - min infinite for every value
        {0, 0, 1.0, 42, true},                     // flat: all at the middle
    };
    std::vector<double> values = {0,    -0.0, 0.5,  -0.5, 1.5,   -1.5,   2.4999999999999996, -2.5, 1e6,
                                  -1e6, 1e7,  -1e7, 1e300, -1e300, inf,   -inf,               nan,  5,
                                  1000, 51000, 26000.5, 3.25, -7.75, 999999.5, -999999.5};
    unsigned seed = 7;
    for (int k = 0; k < 200; ++k) {
        seed = seed * 1103515245u + 12345u;
        values.push_back((double(seed >> 8) - 8e6) / 64.0);
    }
    for (const Axis::Mapping& m : mappings) {
        // odd and even counts: the tail after the pairs as well; and short
        // runs from every value on, which the widest steps leave to the rest
        for (std::size_t n : {values.size(), values.size() - 1}) {
            std::vector<int> out(n, 12345);
            m.positions(values.data(), n, out.data());
            for (std::size_t i = 0; i < n; ++i)
                ASSERT_EQ(out[i], m.pos(values[i])) << "factor " << m.factor << " value " << values[i];
        }
        for (std::size_t from = 0; from + 7 <= values.size(); ++from) {
            int out[7];
            m.positions(values.data() + from, 7, out);
            for (std::size_t i = 0; i < 7; ++i)
                ASSERT_EQ(out[i], m.pos(values[from + i])) << "factor " << m.factor << " value " << values[from + i];
        }
    }
}

TEST(AxisPlacement, ChartRectPanesAndTheSeparatorFormulaAgree)
{
    kittest::Panes p;
    const QRect r = p.chart->chartRect();
    EXPECT_EQ(r.left(), 55);
    EXPECT_EQ(r.top(), 0);
    EXPECT_EQ(r.right(), 1000 - 55);
    EXPECT_EQ(r.bottom(), 600 - 20);
    EXPECT_EQ(p.price->iStartPos(), 0);
    EXPECT_EQ(p.price->iEndPos(), 348); // 0 + round(60 * 580 / 100)
    EXPECT_EQ(p.lower->iStartPos(), 348);
    EXPECT_EQ(p.lower->iEndPos(), 580);
    EXPECT_EQ(p.price->iPosition(), 945);
    p.lower->setPositionPixels(3);
    EXPECT_EQ(p.lower->iPosition(), 948);
    // a separator dragged to row Y gives a = Y / (height - 20) * 100, whose
    // start position lands back on Y
    for (int y : {1, 100, 290, 348, 579}) {
        const double pct = y / double(p.chart->height() - 20) * 100;
        p.lower->setStartPosition(pct);
        EXPECT_EQ(p.lower->iStartPos(), y);
    }
    // the bottom axis spans the chart rectangle; its right gap is the offset
    EXPECT_EQ(p.chart->bottomAxis().iStartPos(), 55);
    EXPECT_EQ(p.chart->bottomAxis().iEndPos(), 945);
    EXPECT_EQ(p.chart->bottomAxis().calcPosValue(10), 925);
    // a horizontal custom axis placed at the pane's end lies on its bottom row
    Axis* h = p.chart->addCustomAxis(Axis::Orientation::Horizontal);
    h->setPositionPercent(60);
    EXPECT_EQ(h->iPosition(), p.price->iEndPos());
    // anchored to a pane's axis it follows the pane when it is resized, and
    // falls back to its own per cent when that axis goes
    h->setPositionAnchor(p.lower);
    EXPECT_EQ(h->iPosition(), p.lower->iEndPos());
    p.lower->setEndPosition(90);
    EXPECT_EQ(h->iPosition(), p.lower->iEndPos());
    // deleting a custom axis points its series back to the standard axes
    kit::LineSeries s(p.chart.get());
    s.setVertAxis(p.lower);
    s.setHorizAxis(h);
    kit::AxisTool onLower(p.chart.get()), onPrice(p.chart.get());
    onLower.setAxis(p.lower);
    onPrice.setAxis(p.price);
    p.chart->deleteCustomAxis(p.lower);
    EXPECT_EQ(h->positionAnchor(), nullptr);
    EXPECT_EQ(h->iPosition(), p.price->iEndPos());
    p.chart->deleteCustomAxis(h);
    EXPECT_EQ(s.vertAxis(), &p.chart->leftAxis());
    EXPECT_EQ(s.horizAxis(), &p.chart->bottomAxis());
    EXPECT_EQ(onLower.axis(), &p.chart->leftAxis());
    EXPECT_EQ(onPrice.axis(), p.price);
    // a chart that dies first leaves its tools without axes or chart
    p.chart.reset();
    EXPECT_EQ(onPrice.axis(), nullptr);
    EXPECT_EQ(onPrice.chart(), nullptr);
}

struct Recorded {
    int x, y;
    QString text;
};

TEST(AxisLabels, TheLabelEventGetsTheDocumentedPositions)
{
    kittest::Panes p;
    p.price->setMinMax(1000, 2000);
    std::vector<Recorded> seen;
    p.price->onDrawLabel = [&](Axis&, int& x, int& y, QString& text, bool&) { seen.push_back({x, y, text}); };
    p.chart->snapshot();
    ASSERT_FALSE(seen.empty());
    for (const auto& r : seen) {
        const double v = QString(r.text).remove(QLatin1Char(',')).toDouble();
        EXPECT_GE(v, 1000);
        EXPECT_LE(v, 2000);
        EXPECT_EQ(r.x, p.price->iPosition() + 55);
        EXPECT_EQ(r.y + 21, p.price->calcPosValue(v)) << r.text.toStdString();
    }
    // automatic steps are 1, 2 or 5 x 10^k with "," separators
    EXPECT_TRUE(seen.front().text.contains(QLatin1Char(','))) << seen.front().text.toStdString();

    // the bottom axis: x is the label centre, y the top of the text row
    std::vector<Recorded> bottom;
    p.chart->bottomAxis().addCustomLabel(3.5, QStringLiteral("X"));
    p.chart->bottomAxis().onDrawLabel = [&](Axis&, int& x, int& y, QString& text, bool&) { bottom.push_back({x, y, text}); };
    p.chart->snapshot();
    ASSERT_EQ(bottom.size(), 1u);
    EXPECT_EQ(bottom[0].x, p.chart->bottomAxis().calcPosValue(3.5));
    EXPECT_EQ(bottom[0].y, 580 + 4 + 1);
}

TEST(AxisLabels, CustomLabelsOnlyInsideTheRangeOverlapSkippedButReported)
{
    kittest::Panes p(10);
    Axis& b = p.chart->bottomAxis();
    b.gridVisible = true;
    b.gridPen = kit::Pen{0x800080, 1, kit::PenStyle::Solid};
    b.addCustomLabel(-3, QStringLiteral("before"));
    b.addCustomLabel(4.5, QStringLiteral("WWWWWW"));
    b.addCustomLabel(4.55, QStringLiteral("WWWWWW")); // overlaps the one before
    b.addCustomLabel(1.5, QStringLiteral("A"));       // added out of order
    b.addCustomLabel(7.5, QStringLiteral("B"));
    b.addCustomLabel(12, QStringLiteral("after"));
    std::vector<Recorded> seen;
    b.onDrawLabel = [&](Axis&, int& x, int& y, QString& text, bool&) { seen.push_back({x, y, text}); };
    const QImage img = p.chart->snapshot();
    kittest::save(img, "kit_axis_custom_labels");
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].text, QStringLiteral("A"));
    EXPECT_EQ(seen[3].text, QStringLiteral("B"));
    ASSERT_EQ(b.labels().size(), 4u);
    EXPECT_FALSE(b.labels()[1].skipped);
    EXPECT_TRUE(b.labels()[2].skipped);
    // a grid line at every label, its text shown or not
    const int mid = 300;
    for (const auto& l : b.labels())
        EXPECT_EQ(kittest::pixel(img, l.pixel, mid), 0x800080u) << l.text.toStdString();
    // clearing leaves none; the axis stays in custom mode
    b.clearCustomLabels();
    seen.clear();
    p.chart->snapshot();
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(b.usesCustomLabels());
}

// Where two labels crowd each other, the heavier one's text shows; a minor
// label that gives way has no grid line or tick, any other keeps both. A
// newcomer shows over every lighter label it crowds, and gives way where it
// also crowds one as heavy as itself.
TEST(AxisLabels, TheHeavierOfTwoCrowdingLabelsShows)
{
    using W = Axis::LabelWeight;
    struct Item {
        double value;
        const char* text;
        W weight;
    };
    struct Case {
        const char* name;
        std::vector<Item> items;
        const char* expected;  // "text" shown, "(text)" skipped
    };
    const Case cases[] = {
        {"minor crowded by the next", {{-0.5, "2023", W::Minor}, {-0.3, "2024", W::Normal}, {5.5, "2025", W::Normal}},
         "(2023) 2024 2025"},
        {"room for both", {{-0.5, "2023", W::Minor}, {3.5, "2024", W::Normal}}, "2023 2024"},
        {"minor after a kept label", {{1.5, "2024", W::Normal}, {1.7, "2023", W::Minor}}, "2024 (2023)"},
        {"the newcomer also crowds the label before",
         {{1.5, "A", W::Normal}, {1.75, "m", W::Minor}, {2.0, "WWWWWWWW", W::Normal}}, "A m (WWWWWWWW)"},
        {"two minor labels", {{1.5, "2023", W::Minor}, {1.7, "2024", W::Minor}}, "2023 (2024)"},
        {"two equal labels: the left one", {{1.5, "2024", W::Major}, {1.7, "2025", W::Major}}, "2024 (2025)"},
        {"a year over the month before it",
         {{0.5, "10", W::Normal}, {1.5, "11", W::Normal}, {1.7, "2024/1", W::Major}}, "10 (11) 2024/1"},
        {"a month after a year", {{1.5, "2024/1", W::Major}, {1.7, "2", W::Normal}}, "2024/1 (2)"},
        {"a year that also crowds the month before",
         {{1.5, "A", W::Normal}, {1.75, "m", W::Normal}, {2.0, "WWWWWWWW", W::Major}}, "(A) (m) WWWWWWWW"},
        {"a year that also crowds a year before",
         {{1.5, "A", W::Major}, {1.75, "m", W::Normal}, {2.0, "WWWWWWWW", W::Major}}, "A m (WWWWWWWW)"},
    };
    for (const Case& c : cases) {
        kittest::Panes p(10);
        Axis& b = p.chart->bottomAxis();
        b.gridVisible = true;
        b.gridPen = kit::Pen{0x800080, 1, kit::PenStyle::Solid};
        b.tickPen = kit::Pen{0x0000FF, 1, kit::PenStyle::Solid};
        for (const Item& i : c.items)
            b.addCustomLabel(i.value, QString::fromLatin1(i.text), i.weight);
        int events = 0;
        b.onDrawLabel = [&](Axis&, int&, int&, QString&, bool&) { ++events; };
        const QImage img = p.chart->snapshot();
        EXPECT_EQ(events, int(c.items.size())) << c.name;
        std::string shown;
        for (const auto& l : b.labels()) {
            shown += shown.empty() ? "" : " ";
            if (l.skipped)
                shown.append("(").append(l.text.toStdString()).append(")");
            else
                shown += l.text.toStdString();
            const bool marked = !(l.skipped && l.weight == W::Minor);
            EXPECT_EQ(kittest::pixel(img, l.pixel, 300) == 0x800080u, marked) << c.name << ": " << l.text.toStdString();
            EXPECT_EQ(kittest::pixel(img, l.pixel, 582) == 0x0000FFu, marked) << c.name << ": " << l.text.toStdString();
        }
        EXPECT_EQ(shown, c.expected) << c.name;
    }
}

TEST(AxisLabels, DrawFlagFalseSuppressesTheKitsText)
{
    auto inkInLabelArea = [](bool drawFlag) {
        kittest::Panes p;
        p.price->setMinMax(0, 100);
        p.price->tickLength = 0;
        p.price->axisPen.width = 0;
        p.price->useAutomaticLabels();
        p.price->clearCustomLabels();
        p.price->addCustomLabel(25, QStringLiteral("25"));
        p.price->addCustomLabel(75, QStringLiteral("75"));
        int events = 0;
        p.price->onDrawLabel = [&](Axis&, int&, int&, QString&, bool& draw) {
            ++events;
            draw = drawFlag;
        };
        const QImage img = p.chart->snapshot();
        EXPECT_EQ(events, 2);
        int ink = 0;
        for (int y = 0; y < p.price->iEndPos(); ++y)
            for (int x = 946; x < 1000; ++x)
                ink += kittest::pixel(img, x, y) != kit::clWhite;
        return ink;
    };
    EXPECT_GT(inkInLabelArea(true), 10);
    EXPECT_EQ(inkInLabelArea(false), 0);
}

TEST(AxisLabels, AutomaticLabelsGiveUpOnSentinelAndEmptyRanges)
{
    kittest::Panes p;
    int events = 0;
    p.price->onDrawLabel = [&](Axis&, int&, int&, QString&, bool&) { ++events; };
    for (auto [lo, hi] : {std::pair{99999999999999.0, -99999999999999.0}, std::pair{5.0, 5.0},
                          std::pair{0.0, double(INFINITY)}}) {
        p.price->setMinMax(lo, hi);
        p.chart->snapshot();
    }
    EXPECT_EQ(events, 0);
    p.price->setMinMax(0, 1);
    p.chart->snapshot();
    EXPECT_GT(events, 0);
    EXPECT_EQ(p.price->labels().front().text, QStringLiteral("0.0"));
}

} // namespace
