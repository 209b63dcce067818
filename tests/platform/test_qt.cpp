// Windows served by a Qt event loop: in a helper process (with a modal
// loop inside a handler) and on this process's GUI thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWidget>

#include <dlfcn.h>

#include "helper_process.h"
#include "plat_protocol.h"
#include "platform/lib.h"
#include "platform/page_scroller.h"
#include "platform/qt.h"
#include "platform/window.h"

using namespace platform;
using namespace plattest;
using namespace std::chrono_literals;

namespace {

// Runs the Qt loop until done() holds or the time-out passes.
bool processUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    // Measures the time spent pumping so the loop can give up after timeoutMs.
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        // Pumps for at most 10 ms at a time so done() is checked again often.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace

TEST(QtLoopProcess, CopyDataToAQtReceiverAndServingInsideAModalLoop)
{
    // Runs the Qt helper program, whose echo window answers each copy-data with a digest of the
    // bytes and dwData it received.
    HelperProcess helper({"QtEcho", "echo"}, {}, "plat_qt_helper");
    const Handle echo = helper.ready();
    ASSERT_NE(echo, 0);
    // Sizes cover empty, small, just over 64 KiB and the largest allowed, each sent with three
    // dwData values up to UINT64_MAX.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{200}, std::size_t{65540},
                             std::size_t{100087}, kMaxCopyData}) {
        const auto bytes = pattern(size);
        for (std::uint64_t dw : {std::uint64_t{0}, std::uint64_t{109}, UINT64_MAX})
            EXPECT_EQ(sendCopyData(echo, 0, dw, bytes).result, copyDataDigest(dw, bytes)) << size << " " << dw;
    }

    std::atomic<bool> modalReturned{false};
    // sendMessage blocks until the helper's 1500 ms modal loop ends, so it runs on its own thread
    // while the main thread keeps sending.
    std::thread modalSender([&] {
        EXPECT_EQ(sendMessage(echo, kModal, 1500, 0), 1);
        modalReturned = true;
    });
    // The helper prints MODAL once inside the modal loop, so the add below arrives while it runs.
    ASSERT_EQ(helper.readLine(), "MODAL");
    EXPECT_EQ(sendMessage(echo, kAdd, 40, 2), 42);
    EXPECT_FALSE(modalReturned.load()) << "answered inside the modal loop, before it ended";
    modalSender.join();
    EXPECT_EQ(sendMessage(echo, kQuit, 0, 0), 1);
    EXPECT_EQ(helper.wait(), 0);
}

TEST(QtLoop, GuiThreadWindowServesThreadsAndKeepsPostOrder)
{
    platform::qt::install();
    std::vector<int> order;
    std::atomic<int> sentServed{0};
    Window w = Window::create({"QtSelf", "gui"}, [&](const Message& m) -> std::intptr_t {
        if (m.msg == WM_USER + 1) {
            order.push_back(static_cast<int>(m.wParam));
            return 0;
        }
        if (m.msg == WM_USER + 2) {
            ++sentServed;
            return m.wParam * 2;
        }
        if (m.msg == WM_USER + 3)
            postQuitMessage(static_cast<int>(m.wParam));
        return 0;
    });
    ASSERT_TRUE(w.valid());

    std::atomic<std::intptr_t> fromWorker{0};
    // The send blocks until the GUI thread serves it, so the main thread must pump the Qt loop
    // meanwhile; 21 doubled gives 42.
    std::thread worker([&] { fromWorker = sendMessage(w.handle(), WM_USER + 2, 21, 0); });
    ASSERT_TRUE(processUntil([&] { return fromWorker.load() != 0; }));
    worker.join();
    EXPECT_EQ(fromWorker.load(), 42);

    // Posts share the Qt queue with queued calls, in order.
    ASSERT_TRUE(postMessage(w.handle(), WM_USER + 1, 1, 0));
    // A queued call placed between the two posts must run between them.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { order.push_back(2); }, Qt::QueuedConnection);
    ASSERT_TRUE(postMessage(w.handle(), WM_USER + 1, 3, 0));
    // Posted from another thread and joined before pumping, so it queues after the third.
    std::thread([&] { postMessage(w.handle(), WM_USER + 1, 4, 0); }).join();
    ASSERT_TRUE(processUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));

    ASSERT_TRUE(postMessage(w.handle(), WM_USER + 3, 7, 0));
    // Ends the loop with -1 if the quit message never arrives, keeping the test from hanging.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(-1); });
    EXPECT_EQ(QCoreApplication::exec(), 7) << "postQuitMessage ends the Qt loop with its code";
}

TEST(QtLoop, ALoadedLibrarySharesThePlatformAndEmbedsByHandle)
{
    platform::qt::install();
    auto probe = lib::Library::openFromExeDir("plat_probe");
    ASSERT_TRUE(probe) << probe.errorText();

    // One copy of the platform library and of the application on both sides.
    Dl_info mine{}, theirs{};
    // dladdr names the shared object holding a symbol; equal names on both sides mean one loaded
    // copy of the platform library.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&platform::findWindow), &mine), 0);
    ASSERT_NE(dladdr(probe.symbol<void*()>("plat_probe_platform_symbol")(), &theirs), 0);
    EXPECT_STREQ(mine.dli_fname, theirs.dli_fname);
    EXPECT_EQ(probe.symbol<void*()>("plat_probe_application")(), QCoreApplication::instance());

    QWidget host;
    auto* panel = new QWidget(&host);
    // A widget's handle and the widget map to each other in both directions, from the library as
    // well.
    const Handle panelHandle = platform::qt::handleOf(panel);
    EXPECT_NE(panelHandle, 0);
    EXPECT_EQ(probe.symbol<int(void*)>("plat_probe_handle_of")(panel), panelHandle);
    EXPECT_EQ(probe.symbol<void*(int)>("plat_probe_widget_of")(panelHandle), panel);

    // The library builds a form inside the panel found by its handle and returns the form's
    // handle, or 0 for an unknown one.
    const int formHandle = probe.symbol<int(int)>("plat_probe_embed")(panelHandle);
    ASSERT_NE(formHandle, 0);
    QWidget* form = platform::qt::widgetOf(formHandle);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->parentWidget(), panel);
    EXPECT_EQ(form->geometry(), QRect(3, 4, 50, 60));
    EXPECT_EQ(probe.symbol<int(int)>("plat_probe_embed")(12345), 0) << "no widget has that handle";

    // The library's notice to the host's window is a direct call.
    QWidget mainForm;
    std::string seen;
    Origin origin = Origin::OtherProcess;
    // Binds a window to an existing widget; its handler records how the message arrived and
    // returns 9.
    Window target = platform::qt::createWindowFor(&mainForm, {"Tfrm9140", "host"}, [&](const Message& m) -> std::intptr_t {
        origin = m.origin;
        if (const char* text = m.pointer<const char>())
            seen = text;
        return 9;
    });
    EXPECT_EQ(platform::qt::widgetOf(target.handle()), &mainForm);
    // The library's notice reaches the handler as a direct call on this thread, returning the
    // handler's 9.
    EXPECT_EQ(probe.symbol<std::intptr_t(int, const char*)>("plat_probe_notify")(target.handle(), "1.A005930"), 9);
    EXPECT_EQ(origin, Origin::SameThread);
    EXPECT_EQ(seen, "1.A005930");

    // Deleting the widget also drops its handle.
    delete form;
    EXPECT_EQ(platform::qt::widgetOf(formHandle), nullptr) << "released with the widget";
    // Looked up from another thread, the GUI thread's widget is not returned.
    std::thread([&] { EXPECT_EQ(platform::qt::widgetOf(panelHandle), nullptr) << "another thread's widget"; }).join();
}

// A bar of controls wider than its room keeps its full height (no scroll
// bar under it); the arrows show only where there is more to see and take
// it there; with room enough the bar fills the scroller and no arrow shows.
TEST(PageScroller, ArrowsScrollAWideBarThatKeepsItsFullHeight)
{
    qt::PageScroller scroller;
    // Laid out and shown without appearing on screen.
    scroller.setAttribute(Qt::WA_DontShowOnScreen);
    auto* bar = new QWidget;
    bar->setMinimumWidth(500);
    scroller.setWidget(bar);
    // 200 wide for a 500-wide bar leaves 300 pixels to scroll, and no room for a scroll bar under
    // it.
    scroller.resize(200, 26);
    scroller.show();
    QCoreApplication::processEvents();
    QScrollBar* position = scroller.horizontalScrollBar();
    EXPECT_EQ(bar->height(), 26);
    EXPECT_EQ(bar->width(), 500);
    EXPECT_FALSE(scroller.leftButton()->isVisible());
    EXPECT_TRUE(scroller.rightButton()->isVisible());

    int presses = 0;
    // The cap of 20 presses keeps a right arrow that never hides from looping forever.
    while (scroller.rightButton()->isVisible() && presses < 20) {
        const int before = position->value();
        scroller.rightButton()->click();
        // Each press moves one step, clipped at the scroll maximum.
        EXPECT_EQ(position->value(), std::min(before + scroller.step(), position->maximum()));
        ++presses;
    }
    // Presses needed to cover 300 pixels, rounded up: with a step of 40, 300/40 = 7.5 gives 8.
    EXPECT_EQ(presses, (300 + scroller.step() - 1) / scroller.step());
    // The bar's right end now stands at the scroller's right end.
    EXPECT_EQ(bar->mapTo(&scroller, QPoint(bar->width(), 0)).x(), 200);
    EXPECT_TRUE(scroller.leftButton()->isVisible());

    // A notch of the wheel back moves as far as one press.
    const int end = position->value();
    // An angle delta of +120 is one wheel notch back.
    QWheelEvent wheel(QPointF(50, 10), scroller.mapToGlobal(QPointF(50, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(scroller.viewport(), &wheel);
    EXPECT_EQ(position->value(), end - scroller.step());
    EXPECT_TRUE(scroller.rightButton()->isVisible());

    // Wider than the bar, so the bar stretches to 600 and neither arrow shows.
    scroller.resize(600, 26);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->width(), 600);
    EXPECT_FALSE(scroller.leftButton()->isVisible());
    EXPECT_FALSE(scroller.rightButton()->isVisible());
}
