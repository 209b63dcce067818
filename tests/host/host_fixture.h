#pragma once
// A grid of chart cells on a panel, over its own quote store and catalogue,
// with every history and group request and every active-cell report counted.
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "UChart.h"
#include "UChartFormMgr.h"
#include "UKivChart.h"
#include "UKivChartQuote.h"
#include "UKivChartSetup.h"
#include "func_harness.h"
#include "platform/ui.h"

namespace hosttest {

struct GridFixture {
    explicit GridFixture(int MaxCount = 4)
    {
        view = std::make_unique<QWidget>();
        view->resize(800, 600);
        store.OnAddValue = [this](TQuoteValue*, const std::string& m, const std::string& c, const std::string& f,
                                  int p, int s, int mc) {
            requests.push_back(m + "." + c + "." + std::to_string(p) + "." + std::to_string(s) + "." + f + "." +
                               std::to_string(mc) + (store.Loading() ? " (loading)" : ""));
        };
        store.OnAddGroup = [this](TQuoteGroup*, const std::string& m, const std::string& c) {
            groups.push_back(m + "." + c);
        };
        mgr = std::make_unique<TChartFormMgr>(view.get());
        mgr->SetQuote(&store);
        mgr->SetSetup(&setup);
        mgr->SetMaxCount(MaxCount);
        mgr->ViewRect = QRect(0, 0, 800, 600);
        mgr->OnActiveChartForm = [this](TChartFormItem* item, int, int) { active.push_back(item->Index()); };
        platform::ui::setMessageBoxHandler([this](const platform::ui::MbRequest& r) {
            boxes.push_back(r.text);
            return platform::ui::MbResult::Ok;
        });
        mgr->Initialize();
    }
    ~GridFixture()
    {
        platform::ui::setMessageBoxHandler({});
        mgr.reset();
    }

    // A series of the store with bars, as if the host had answered its request.
    TQuoteValuePtr Series(const std::string& Code, int Period, int Step = 0, int Bars = 60)
    {
        TQuoteValuePtr v = store.AddNoEvent("1", Code, Period, Step, 800);
        v->SetState(1);
        const std::vector<kivtest::TBar> bars = kivtest::RandomWalk(7, Bars, Period, Step);
        for (const kivtest::TBar& b : bars)
            v->AddOHLC(b.Date, b.Time, b.O, b.H, b.L, b.C, b.V, 0, 0);
        return v;
    }
    // Gives a cell a series directly (as a code change would).
    void Show(int Cell, const TQuoteValuePtr& Value)
    {
        TKivChart* chart = mgr->Items(Cell)->Chart();
        chart->SetQuoteValue(Value);
        chart->Prop().Changed = false;
        mgr->Items(Cell)->ChartForm()->ChangeCode();
    }
    std::string Key(int Cell) const
    {
        const TQuoteValuePtr& v = mgr->Items(Cell)->Chart()->QuoteValue();
        return v ? v->Key() : std::string();
    }

    std::unique_ptr<QWidget> view;
    TKivChartQuote store;
    TKivChartSetup setup;
    std::unique_ptr<TChartFormMgr> mgr;
    std::vector<std::string> requests, groups, boxes;
    std::vector<int> active;
};

// Writes one cell of a layout: a chart of the series' period with candles,
// two averages and volumes, and the cell's code in its settings.
inline void WriteLayoutCell(pugi::xml_node Node, TKivChartSetup& Setup, const std::string& Code,
                            const std::string& CodeName, int Period, int Step)
{
    TKivChartQuote store;
    TQuoteValuePtr v = store.AddNoEvent("1", Code, Period, Step, 800);
    TKivChart chart;
    chart.SetQuote(&store);
    chart.SetSetup(&Setup);
    chart.Prop().FirstAdd = false;
    chart.SetQuoteValue(v);
    chart.Prop().CodeName = CodeName;
    chart.Add(ctChart, "가격", -1);
    chart.Add(ctChart, "MA", -1);
    chart.Add(ctChart, "거래량", -1);
    chart.Save(Node);
}

// A 2x2 layout: 삼성전자 and SK하이닉스, each by day and by 5 minutes.
inline void WriteGrid2x2(pugi::xml_document& Xml)
{
    TKivChartSetup setup;
    pugi::xml_node root = Xml.append_child("root");
    pugi::xml_node mgr = root.append_child("ChartMgr");
    mgr.append_attribute("ColCount") = "2";
    mgr.append_attribute("RowCount") = "2";
    WriteLayoutCell(root.append_child("Chart0X0"), setup, "005930", "삼성전자", 1, 0);
    WriteLayoutCell(root.append_child("Chart1X0"), setup, "005930", "삼성전자", 5, 5);
    WriteLayoutCell(root.append_child("Chart0X1"), setup, "000660", "SK하이닉스", 1, 0);
    WriteLayoutCell(root.append_child("Chart1X1"), setup, "000660", "SK하이닉스", 5, 5);
}

}  // namespace hosttest
