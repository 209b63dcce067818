#pragma once
// An embedded form with its panels over a 2x2 layout of live charts, its
// notices recorded by a host window, and modal dialogs driven from a timer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <set>
#include <unistd.h>

#include "DMain.h"
#include "HostCommon.h"
#include "UChartFormMgr.h"
#include "UChartLib.h"
#include "UMain.h"
#include "host_fixture.h"
#include "platform/qt.h"
#include "test_env.h"

namespace hosttest {

// Clicks the push button of that name in a dialog.
inline void Click(QWidget* Dialog, const char* Name)
{
    auto* b = Dialog->findChild<QPushButton*>(Name);
    ASSERT_NE(b, nullptr) << Name;
    b->click();
}

// The menus open on screen.
inline std::vector<QMenu*> OpenMenus()
{
    std::vector<QMenu*> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible())
            open.push_back(menu);
    return open;
}

struct PanelFixture : ::testing::Test {
    void SetUp() override
    {
        platform::qt::install();
        ChartLib().Reset();
        ChartLib().SubPath = "panel-test-" + std::to_string(getpid());
        ChartLib().MaxChartCount = 6;
        platform::ui::setMessageBoxHandler([](const platform::ui::MbRequest&) { return platform::ui::MbResult::Ok; });
        host = std::make_unique<QWidget>();
        window = platform::qt::createWindowFor(host.get(), {"Probe", "host", false}, [this](const platform::Message& m) {
            if (m.msg == zelhost::WM_CHART_NOTIFY && m.wParam != zelhost::CHN_VIEW_COUNT)
                notices.emplace_back(static_cast<int>(m.wParam), zelhost::FromHost(m.pointer<const char>()));
            return std::intptr_t{0};
        });
        form = std::make_unique<TfrmMain>();
        form->SetParentHandle(window.handle());
        folder = form->dmMain()->Path();
        form->resize(1280, 760);
        form->SizeForm(0, 0, 1280, 760);
    }
    void TearDown() override
    {
        form.reset();
        window.destroy();
        host.reset();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
        ChartLib().Reset();
        platform::ui::setMessageBoxHandler({});
    }

    // Shows the form over a 2x2 layout (two codes, day and 5 minutes) and
    // answers every history request with bars.
    void Start()
    {
        pugi::xml_document xml;
        WriteGrid2x2(xml);
        xml.save_file(std::filesystem::u8path(folder + ChartLib().AutoFileName).c_str());
        form->show();
        form->FormShow();
        Pump();
        Feed();
    }
    void Feed()
    {
        std::set<TQuoteValue*> done;
        TChartFormMgr& mgr = form->ChartMgr();
        for (int i = 0; i < mgr.CellCount(); ++i) {
            const TQuoteValuePtr& v = mgr.Items(i)->Chart()->QuoteValue();
            if (!v || v->Count() > 0 || !done.insert(v.get()).second)
                continue;
            const unsigned seed = v->Group() && v->Group()->Code() == "000660" ? 11u : 7u;
            const double start = seed == 11u ? 120000 : 70000;
            for (const kivtest::TBar& b : kivtest::RandomWalk(seed, 120, v->Period(), v->Step(), start))
                v->AddOHLC(b.Date, b.Time, b.O, b.H, b.L, b.C, b.V * 20, 0, 0);
            v->SetState(1);
            mgr.ChartUpdate(v.get(), {});
        }
        Pump();
    }
    static void Pump()
    {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // Runs Action on the next modal dialog once it is open and active, as a
    // user finds it (timers run before the window system's events, so a
    // dialog can be modal before it has been shown and focused); with Open,
    // on the next one over that dialog (a question it asks of its own).
    static void OnModal(std::function<void(QWidget*)> Action, const QWidget* Open = nullptr)
    {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, Action, Open] {
            if (QWidget* w = QApplication::activeModalWidget(); w && w != Open) {
                timer->stop();
                timer->deleteLater();
                EXPECT_TRUE(QTest::qWaitForWindowActive(w)) << w->metaObject()->className();
                Action(w);
            }
        });
        timer->start();
    }
    TKivChart* Active() const
    {
        TChartFormItem* item = form->ChartMgr().ActiveItem();
        return item ? item->Chart() : nullptr;
    }
    static void Shot(QWidget& w, const std::string& name)
    {
        Pump();
        const QImage img = w.grab().toImage();
        ASSERT_FALSE(img.isNull());
        ASSERT_TRUE(img.save(QString::fromStdString((kivtest::outputDir() / name).string())));
    }

    std::unique_ptr<QWidget> host;
    platform::Window window;
    std::unique_ptr<TfrmMain> form;
    std::string folder;
    std::vector<std::pair<int, std::string>> notices;
};

}  // namespace hosttest
