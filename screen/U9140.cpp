/*
 * Builds the main chart window: a top row of bar, band and market buttons and the scrolling
 * control bar, above the chart panel. It creates and wires the chart library manager, the control
 * bar and the data module. The first show applies an optional compressed skin and runs the
 * launcher start check. A 500 ms single-shot timer then loads the chart and centres the window.
 * Platform messages reach WndProc, which passes chart notices to the data module and handles free,
 * resize, chart reload and setup save and load. FDestroying, set first in the destructor, makes
 * notices that arrive during teardown be dropped.
 */
#include "U9140.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <fstream>
#include <iterator>

#include <zlib.h>

#include "U9140Config.h"
#include "UControl.h"
#include "UKivExceptMgr.h"
#include "UZOLCHARTMgr.h"
#include "platform/fs.h"
#include "platform/page_scroller.h"
#include "platform/qt.h"
#include "platform/text.h"
#include "platform/ui.h"

namespace {

// A setup name from a screen message is a plain file name: no folder part,
// no "..", no control characters.
bool PlainName(const std::string& name)
{
    // Any ".." anywhere is refused, so "a..b" fails as well as "../x".
    if (name.empty() || name.find("..") != std::string::npos)
        return false;
    // The bytes are unsigned, so UTF-8 bytes of Korean names (0x80 and up) pass. Only slashes,
    // ASCII control characters and DEL fail.
    for (const unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    return true;
}

// Unpacks gzip or zlib data, at most 4 MB of it.
bool Inflate(const std::string& packed, std::string& out)
{
    // 4u << 20 is 4,194,304 bytes.
    constexpr std::size_t kLimit = 4u << 20;
    z_stream z{};
    // 15 is the largest zlib window; adding 32 makes zlib detect a gzip or a zlib header by
    // itself.
    if (inflateInit2(&z, 15 + 32) != Z_OK) // 32: either header
        return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    out.clear();
    char chunk[16384];
    int result = Z_OK;
    // One chunk can push out past the limit by up to 16,384 bytes before the loop stops; the final
    // check then rejects it. Input that runs out before the stream ends ends the loop without
    // Z_STREAM_END, so the result is false.
    while (result == Z_OK && out.size() <= kLimit) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        result = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - z.avail_out);
    }
    inflateEnd(&z);
    return result == Z_STREAM_END && out.size() <= kLimit;
}

} // namespace

Tfrm9140::Tfrm9140(TKivZUComMgr* comMgr) : QWidget(nullptr)
{
    setWindowTitle(QStringLiteral("종합차트"));
    setObjectName(QStringLiteral("frm9140"));
    resize(1024, 720);
    // Designed off screen: the form is centred once the chart is loaded.
    move(-2000, 0);

    pan_Form = new QWidget(this);
    auto* formLayout = new QVBoxLayout(pan_Form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(0);
    pan_Top = new QWidget(pan_Form);
    pan_Top->setFixedHeight(30);
    auto* topLayout = new QHBoxLayout(pan_Top);
    topLayout->setContentsMargins(2, 2, 2, 2);
    btn_Bar = new QPushButton(QStringLiteral("↔"), pan_Top);
    btn_Band = new QPushButton(QStringLiteral("↑"), pan_Top);
    btn_Market = new QPushButton(QStringLiteral("주식"), pan_Top);
    for (QPushButton* b : {btn_Bar, btn_Band})
        b->setFixedWidth(26);
    btn_Market->setFixedWidth(50);
    ps_Control = new platform::qt::PageScroller(pan_Top);
    topLayout->addWidget(btn_Bar);
    topLayout->addWidget(btn_Band);
    topLayout->addWidget(btn_Market);
    topLayout->addWidget(ps_Control, 1);
    pan_Chart = new QWidget(pan_Form);
    pan_Chart->setObjectName(QStringLiteral("pan_Chart"));
    pan_Chart->installEventFilter(this);
    formLayout->addWidget(pan_Top);
    formLayout->addWidget(pan_Chart, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pan_Form);

    // 500 ms after FormShow, and only once, since the timer is single-shot.
    tm_Start.setInterval(500);
    tm_Start.setSingleShot(true);
    connect(&tm_Start, &QTimer::timeout, this, [this] { tm_StartTimer(); });
    ExceptMgr = new TKivExceptMgr(this);

    FWindow = platform::qt::createWindowFor(this, {"Tfrm9140", "종합차트", true},
                                           [this](const platform::Message& m) { return WndProc(m); });

    // FormCreate: the loader, the control bar, the data module.
    FSetupFile.clear();
    FDestroying = false;
    FChartMgr = new TPlexChartMgr(this);
    FControl = new TfrmControl();
    ps_Control->setWidget(FControl);
    Fdm9140 = new Tdm9140(this, comMgr);
    Fdm9140->DoCreate();
    Fdm9140->SetChartMgr(FChartMgr);
    Fdm9140->SetControl(FControl);
    FControl->SetDataModule(Fdm9140);
    FControl->show();

    pm_Control = new QMenu(this);
    // Tags 5 and 8 are added but hidden; only tags 1 to 4 show in the menu.
    const std::pair<const char*, int> items[] = {{"주식", 1},     {"업종 KOSPI", 2}, {"업종 KOSDAQ", 3},
                                                 {"선물/옵션", 4}, {"해외정보", 5},   {"해외선물", 8}};
    for (const auto& [caption, tag] : items) {
        QAction* action = pm_Control->addAction(QString::fromUtf8(caption));
        action->setVisible(tag <= 4);
        connect(action, &QAction::triggered, this, [this, tag = tag] {
            // Resetting FMarketTag makes ChangeMarket take its full branch. For example, a bar
            // showing stocks (tag 1) that picks KOSPI (tag 2) still gets the "KSP" caption and a
            // new market code, instead of a code-only update.
            FMarketTag = 0;
            ChangeMarket(tag, "", "", false);
        });
    }
    connect(btn_Bar, &QPushButton::clicked, this, [this] { FChartMgr->ChangeAttr(0, 0, 0); });
    connect(btn_Band, &QPushButton::clicked, this, [this] { FChartMgr->ChangeAttr(0, 2, 0); });
    connect(btn_Market, &QPushButton::clicked, this,
            [this] { pm_Control->popup(btn_Market->mapToGlobal(QPoint(0, btn_Market->height()))); });
    // Any close(), including the one WM_SCREEN_FREE triggers, deletes the form and so runs the
    // destructor.
    setAttribute(Qt::WA_DeleteOnClose);
}

Tfrm9140::~Tfrm9140()
{
    // From here on the chart library's notices are ignored.
    FDestroying = true;
    // The data module is deleted before the control bar and the chart manager, because it holds
    // plain pointers to both.
    pan_Chart->removeEventFilter(this);
    delete Fdm9140;
    Fdm9140 = nullptr;
    delete FControl;
    FControl = nullptr;
    // The library's form lives in the chart panel: it is freed by the
    // library before the panel goes.
    delete FChartMgr;
    FChartMgr = nullptr;
}

void Tfrm9140::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // showEvent repeats after every hide and restore; FShown limits FormShow to the first one.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
}

void Tfrm9140::FormShow()
{
    setWindowIcon(QApplication::windowIcon());
    ExceptMgr->SetActive(true);
    // The optional skin of the installation.
    const std::filesystem::path skin = platform::fs::exeDir() / "data" / "default.skn";
    // A missing skin file is skipped silently; one that exists but fails to unpack is logged in
    // LoadSkin.
    if (std::filesystem::exists(skin))
        LoadSkin(skin);
    // The start check: the launcher made the event before it started this
    // program and waits for it.
    const std::filesystem::path inf = platform::fs::exeDir() / "QZSERVER.INF";
    const std::string share = ReadShareName(inf);
    platform::kobj::Event event =
        platform::kobj::Event::create("EVENT_" + share, platform::kobj::Event::Reset::Manual, false);
    // The check passes only if the launcher's event already existed. If creation fails, the
    // program quits without a message; if this call creates the event itself, it shows the login
    // message and quits. The quit is queued so it runs from the event loop.
    if (!event || !event.alreadyExisted()) {
        if (event)
            platform::ui::messageBox({Handle(), "종합차트", "로그인이 정상적이 않습니다 !"});
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return;
    }
    // Setting the event wakes the waiting launcher; closing only drops this program's handle to
    // it.
    event.set();
    event.close();
    FMutex = platform::kobj::Mutex::create("MUTEX_" + share, false);
    // The data module gets the form only after the check passes, so it never calls back into a
    // form that is quitting.
    Fdm9140->SetForm(this);
    tm_Start.start();
}

bool Tfrm9140::LoadSkin(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string packed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    // A missing file reads as empty, fails Inflate and is logged, like damaged data.
    if (!in.bad() && Inflate(packed, text)) {
        setStyleSheet(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        return true;
    }
    SendToLogViewer("SKIN NOT LOADED >> " + file.string());
    return false;
}

void Tfrm9140::tm_StartTimer()
{
    tm_Start.stop();
    LoadChart();
    CenterOnScreen();
    // Once the screen is up, a damaged TR definitions file of the
    // installation is named in one message.
    if (const std::string problem = Fdm9140->UnreadableDefinitionsFile(); !problem.empty())
        QMetaObject::invokeMethod(
            this,
            [this, problem] {
                platform::ui::messageBox({Handle(), "종합차트", problem, platform::ui::MbButtons::Ok,
                                          platform::ui::MbIcon::Warning});
            },
            Qt::QueuedConnection);
}

void Tfrm9140::CenterOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    move((area.width() - frameGeometry().width()) / 2, (area.height() - frameGeometry().height()) / 2);
}

void Tfrm9140::LoadChart()
{
    FChartMgr->Initialize();
    // FSetupFile is emptied at construction and not set anywhere in this form.
    FChartMgr->LoadForm(platform::qt::handleOf(pan_Chart), Handle(), FSetupFile);
    FChartMgr->SizeForm(0, 0, pan_Chart->width(), pan_Chart->height());
    Fdm9140->RqTRN05001();
}

bool Tfrm9140::eventFilter(QObject* watched, QEvent* event)
{
    // FChartMgr is checked because a resize can arrive before the manager exists or after it is
    // cleared.
    if (watched == pan_Chart && event->type() == QEvent::Resize && FChartMgr)
        FChartMgr->SizeForm(0, 0, pan_Chart->width(), pan_Chart->height());
    return QWidget::eventFilter(watched, event);
}

void Tfrm9140::ChangeMarket(int iMarket, const std::string& sCode, const std::string& sCodeName, bool ChangeCode)
{
    // From stocks to a sector market, only the code and name go to the bar; the caption and market
    // code are left as they were. FMarketTag still becomes the new market.
    if (FMarketTag == 1 && (iMarket == 2 || iMarket == 3)) {
        FControl->SetCode(sCode, sCodeName);
    } else {
        const char* caption = nullptr;
        switch (iMarket) {
        case 1: caption = "주식"; break;
        case 2: caption = "KSP"; break;
        case 3: caption = "KSQ"; break;
        case 4: caption = "선옵"; break;
        case 5: caption = "해외"; break;
        case 8: caption = "해선"; break;
        default: break;
        }
        // An unknown market keeps the old caption but still calls SetMarketCode.
        if (caption)
            btn_Market->setText(QString::fromUtf8(caption));
        FControl->SetMarketCode(iMarket, sCode, sCodeName);
    }
    FMarketTag = iMarket;
    if (ChangeCode)
        Fdm9140->CodeCheck(iMarket, sCode, -1);
}

std::intptr_t Tfrm9140::WndProc(const platform::Message& Message)
{
    switch (Message.msg) {
    case ZC_WM_CHART_NOTIFY: {
        if (FDestroying || !Fdm9140)
            return 0;
        const int code = static_cast<int>(Message.wParam);
        // The view count travels in lParam alone; no text buffer is read for it.
        if (code == ZC_CHN_VIEW_COUNT) {
            FControl->SetViewCount(static_cast<int>(Message.lParam));
            return 0;
        }
        // The text lives in the sender's buffer only while it waits.
        const char* buffer = Message.pointer<const char>();
        if (!buffer)
            return 0;
        // strnlen stops at ZC_NOTIFY_BUFFER_SIZE, so a buffer without a terminator is not read
        // past its size. The CP949 text is turned into UTF-8 before the data module sees it.
        const std::string text =
            platform::text::cp949ToUtf8(std::string_view(buffer, ::strnlen(buffer, ZC_NOTIFY_BUFFER_SIZE)));
        switch (code) {
        case ZC_CHN_GROUP_ADD:
        case ZC_CHN_GROUP_DELETE:
        case ZC_CHN_VALUE_ADD:
        case ZC_CHN_VALUE_DELETE:
        case ZC_CHN_ACTIVE_CHART:
            Fdm9140->QuoteChange(code, text);
            break;
        case ZC_CHN_SEARCH_SELECT:
            Fdm9140->RqTRN05002(text);
            break;
        default:
            break;
        }
        return 0;
    }
    case WM_SCREEN_FREE:
        close();
        return 0;
    case WM_SCREEN_RESIZE:
        // pan_Form fills the window's client area: the window takes the size,
        // so the panel keeps it (a size given to the panel alone would be
        // undone by the window's next layout pass).
        resize(static_cast<int>(Message.wParam), static_cast<int>(Message.lParam));
        return 0;
    // Does the same as the start timer, without the definitions file check.
    case WM_SCREEN_LOADCHART:
        LoadChart();
        CenterOnScreen();
        return 0;
    case WM_SCREEN_SAVESETUP:
    case WM_SCREEN_LOADSETUP:
        SetupFile(Message.msg == WM_SCREEN_SAVESETUP, Message);
        return 0;
    default:
        return 0;
    }
}

void Tfrm9140::SetupFile(bool save, const platform::Message& Message)
{
    // A zero or negative lParam means no name is given, so the buffer is never read.
    if (Message.lParam <= 0)
        return;
    const char* buffer = Message.pointer<const char>();
    if (!buffer)
        return;
    // The name is converted from CP949 and trimmed before PlainName checks it, so surrounding
    // spaces do not cause a refusal.
    const std::string name(TrimText(platform::text::cp949ToUtf8(buffer)));
    if (!PlainName(name)) {
        SendToLogViewer("SETUP NAME REFUSED >>" + name + "/");
        return;
    }
    // Saves and loads use different subfolders of the TR manager's path. For the name "A", a save
    // writes folder/INF/A.GSV and a load reads folder/user/A.GSV. Only saves are logged.
    const std::string folder = Fdm9140->TRMgr()->Path();
    if (save) {
        const std::string file = folder + "/INF/" + name + ".GSV";
        FChartMgr->Save(file);
        SendToLogViewer("SAVE FILE >>" + file + "/");
    } else {
        FChartMgr->Load(folder + "/user/" + name + ".GSV");
    }
}
