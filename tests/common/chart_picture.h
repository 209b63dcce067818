#pragma once
// A whole chart of the library rendered headless from the real catalogue:
// daily bars of one stock, the price pane, the items a test adds, and the
// picture written as a PNG for people to look at, with pixel counts for the
// checks a test makes on it.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "KitAxis.h"
#include "UKivChart.h"
#include "UKivChartSetup.h"
#include "func_harness.h"
#include "test_env.h"

namespace kivtest {

// How a drifting stock moves: the first price, the sigma of the daily move
// around the drift, the sigma of the wicks and the price tick.
struct TStockMoves {
    double Start = 30000;
    double Sigma = 0.015;
    double Wick = 0.006;
    double Tick = 50;
};

// Daily bars of a stock on the trading days of RandomWalk(Seed): each open at
// the previous close, each close Drift(i, rng) plus a normal move away from
// it, wicks beyond the body, prices on the tick, volume Volume(i).
template <class Drift, class Volume>
std::vector<TBar> DriftingStock(unsigned Seed, int Count, const TStockMoves& Moves, Drift drift, Volume volume)
{
    std::mt19937 rng(Seed);
    std::normal_distribution<double> move(0, Moves.Sigma), wick(0, Moves.Wick);
    std::vector<TBar> bars = RandomWalk(Seed, Count);
    auto tick = [&](double p) { return std::max(Moves.Tick, std::round(p / Moves.Tick) * Moves.Tick); };
    double close = Moves.Start;
    for (int i = 0; i < Count; ++i) {
        TBar& b = bars[size_t(i)];
        const double d = drift(i, rng);
        const double next = close * (1 + d + move(rng));
        b.O = tick(close);
        b.C = tick(next);
        b.H = tick(std::max(b.O, b.C) * (1 + std::fabs(wick(rng))));
        b.L = tick(std::min(b.O, b.C) * (1 - std::fabs(wick(rng))));
        b.V = volume(i);
        close = next;
    }
    return bars;
}

class TChartPicture {
public:
    // A Width x Height chart of Bars as daily bars of a code (a stock unless
    // told) with the price pane; the previous close is the last bar but one.
    TChartPicture(std::vector<TBar> Daily, int Width, int Height, const std::string& Code = "005930",
                  const std::string& Market = "1")
        : Bars(std::move(Daily))
    {
        Series = MakeSeries(Store, Bars, 1, 0, Code, Market);
        if (Bars.size() > 1) Series->Group()->SetValue(kQuotePrePrice, Bars[Bars.size() - 2].C);
        Chart.setAttribute(Qt::WA_DontShowOnScreen);
        Chart.resize(Width, Height);
        Chart.SetQuote(&Store);
        Chart.SetSetup(&Setup);
        Chart.Prop().FirstAdd = false;
        Chart.SetQuoteValue(Series);
        Price = Chart.Add(ctChart, "가격", -1);
        EXPECT_NE(Price, nullptr);
    }

    // The catalogue's item Strategy added to the chart; nullptr when it has none.
    TSubChartItem* Add(const std::string& Strategy, TChartType Type = ctChart)
    {
        return Chart.Add(Type, Strategy, -1);
    }

    // Every item computed over the bars and the chart laid out on its
    // (hidden) screen.
    void Update()
    {
        Chart.ChartUpdate(Series->Key(), {});
        Chart.show();
        Updated = true;
    }

    // The chart drawn (computed first unless Update did it) and the picture
    // written to File in the test output folder.
    QImage Render(const std::string& File)
    {
        if (!Updated) Update();
        QImage image = Chart.snapshot();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(QString::fromStdString((outputDir() / File).string()))) << File;
        return image;
    }

    // First and last row of the pane whose value axis is Axis.
    static std::pair<int, int> Rows(const kit::Axis* Axis)
    {
        return {std::min(Axis->iStartPos(), Axis->iEndPos()), std::max(Axis->iStartPos(), Axis->iEndPos())};
    }

    // Pixels of the rectangle [X0, X1) x [Y0, Y1) whose colour Is holds for.
    template <class Pred>
    static int Count(const QImage& Image, int X0, int X1, int Y0, int Y1, Pred Is)
    {
        int n = 0;
        for (int y = Y0; y < Y1; ++y)
            for (int x = X0; x < X1; ++x) n += Is(Image.pixelColor(x, y)) ? 1 : 0;
        return n;
    }

    // Rows of [Y0, Y1] with at least one pixel of [X0, X1] whose colour Is holds for.
    template <class Pred>
    static int InkRows(const QImage& Image, int X0, int X1, int Y0, int Y1, Pred Is)
    {
        int rows = 0;
        for (int y = Y0; y <= Y1; ++y)
            for (int x = X0; x <= X1; ++x)
                if (Is(Image.pixelColor(x, y))) {
                    ++rows;
                    break;
                }
        return rows;
    }

    std::vector<TBar> Bars;
    TKivChartQuote Store;
    TQuoteValuePtr Series;
    TKivChartSetup Setup;
    TKivChart Chart;
    TSubChartItem* Price = nullptr;

private:
    bool Updated = false;
};

}  // namespace kivtest
