#include "ComWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <cstdlib>

#include <platform/fs.h>
#include <platform/text.h>
#include <platform/ui.h>

#include "Config.h"
#include "Trace.h"

namespace comproc {

namespace {

// The window class, also named in the single-instance trace.
constexpr const char* ClassName = "VEZCOM";
constexpr int MaxTipLength = 127;

// The program's own icon, used when "<COM_PROGRAM>.ico" cannot be loaded.
QIcon builtInIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x1f, 0x4e, 0x9a));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(18);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("K"));
    painter.end();
    return QIcon(pixmap);
}

// "<COM_PROGRAM>.ico" from the current folder, 32 x 32.
QIcon programIcon(const std::string& comProgram)
{
    const QString file = QString::fromStdString(comProgram) + QStringLiteral(".ico");
    QPixmap pixmap;
    if (!comProgram.empty() && QFileInfo(file).isFile() && pixmap.load(file))
        return QIcon(pixmap.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return builtInIcon();
}

} // namespace

CComWindow::CComWindow(std::filesystem::path folder) : m_folder(std::move(folder))
{
    m_timer.setTimerType(Qt::CoarseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (m_process)
            m_process->tick();
    });
}

CComWindow::~CComWindow()
{
    m_timer.stop();
    m_tray.remove();
    // The window goes first: worker threads blocked in a send to it are
    // released, so ending the tasks below cannot wait on this thread. The
    // delivery to the client windows ends before the process it reports to.
    m_window.destroy();
    m_outbox.stop();
    m_process.reset();
    setTraceSink({});
    m_logger.reset();
}

namespace {

// Milliseconds from the environment variable, within its bounds; the
// default otherwise.
std::chrono::milliseconds environmentMs(const char* name, long low, long high, std::chrono::milliseconds fallback)
{
    if (const char* v = std::getenv(name); v && *v) {
        char* end = nullptr;
        const long ms = std::strtol(v, &end, 10);
        if (end && *end == '\0' && ms >= low && ms <= high)
            return std::chrono::milliseconds(ms);
    }
    return fallback;
}

} // namespace

std::chrono::milliseconds CComWindow::tickPeriod()
{
    return environmentMs("KIV_COM_TICK_MS", 1, 60000, std::chrono::milliseconds(1000));
}

DeliveryLimits CComWindow::deliveryLimits()
{
    DeliveryLimits limits;
    limits.giveUpAfter = environmentMs("KIV_COM_GIVE_UP_MS", 100, 600000, limits.giveUpAfter);
    return limits;
}

bool CComWindow::create()
{
    // The window exists from the start with an empty title, so no client
    // finds it before the process is ready.
    m_window = platform::Window::create({ClassName, ""}, [this](const platform::Message& m) { return windowProc(m); });
    if (!m_window.valid()) {
        std::fprintf(stderr, "KIVCOM: cannot create the main window: %s\n", m_window.error().message().c_str());
        m_exitCode = 1;
        return false;
    }

    // The logger first: reading the configuration may trace.
    m_logger = std::make_unique<CLogger>(m_folder);
    setTraceSink([logger = m_logger.get()](std::string_view line) { logger->write(line); });
    CConfig config = readConfig(platform::fs::resolve(m_folder, "QZSERVER.INF"));
    useServerPortFromEnvironment(config, std::getenv(ServerPortVariable));

    m_mutex = platform::kobj::Mutex::create(config.shareName + "_MUTEX");
    if (m_mutex.alreadyExisted()) {
        Trace("RenCom : Mutex already exist [%s]", ClassName);
        m_exitCode = 0;
        return false;
    }
    if (!m_mutex)
        Trace("RenCom : Mutex not created [%s] [%s]", config.shareName.c_str(), m_mutex.error().message().c_str());

    m_link.setOwnWindow(m_window.handle());
    ProcessHooks hooks;
    hooks.startTimer = [this] { startTimer(); };
    hooks.stopTimer = [this] { stopTimer(); };
    hooks.toWireText = [](std::string_view utf8) { return platform::text::utf8ToCp949(utf8); };
    hooks.askForcedLogin = [this] { return askForcedLogin(); };
    m_process = std::make_unique<CComProcess>(config, m_outbox, m_link, std::move(hooks));
    m_outbox.setOnGone([process = m_process.get()](Handle window) { process->protocol().removeWindow(window); });
    // A task that cannot start is traced; the process goes on.
    m_process->Initialize();

    // The configuration's texts are CP949; titles and file names are UTF-8.
    const std::string comProgram = platform::text::cp949ToUtf8(config.comProgram);
    addTrayIcon(comProgram);
    m_window.setTitle(comProgram);
    return true;
}

std::intptr_t CComWindow::windowProc(const platform::Message& message)
{
    switch (message.msg) {
    case WM_COMM_QUIT:
        m_timer.stop();
        m_tray.remove();
        platform::postQuitMessage(0);
        return 0;
    case WM_COMMAND:
        switch (message.wParam & 0xFFFF) {
        case IDM_ABOUT:
            about();
            break;
        case IDM_EXIT:
            exitFromMenu();
            break;
        default:
            break;
        }
        return 0;
    default:
        return m_process ? dispatchWindowMessage(*m_process, message) : 0;
    }
}

void CComWindow::startTimer()
{
    // The timer belongs to the window thread; a call from elsewhere is
    // handed over to it.
    if (QThread::currentThread() != m_timer.thread()) {
        QMetaObject::invokeMethod(&m_timer, [this] { startTimer(); }, Qt::QueuedConnection);
        return;
    }
    m_timer.start(tickPeriod());
}

void CComWindow::stopTimer()
{
    if (QThread::currentThread() != m_timer.thread()) {
        QMetaObject::invokeMethod(&m_timer, [this] { stopTimer(); }, Qt::QueuedConnection);
        return;
    }
    m_timer.stop();
}

bool CComWindow::askForcedLogin()
{
    platform::ui::MbRequest request;
    request.owner = m_window.handle();
    request.caption = "강제접속";
    request.text = "이미접속중입니다. 강제 접속하시겠습니까?";
    request.buttons = platform::ui::MbButtons::YesNo;
    request.icon = platform::ui::MbIcon::Question;
    request.topmost = true;
    return platform::ui::messageBox(request) == platform::ui::MbResult::Yes;
}

void CComWindow::addTrayIcon(const std::string& comProgram)
{
    m_menu.setTitle(QStringLiteral("FILE(&F)"));
    QAction* exit = m_menu.addAction(QStringLiteral("종료(&X)"));
    QObject::connect(exit, &QAction::triggered,
                     [this] { platform::sendMessage(m_window.handle(), WM_COMMAND, IDM_EXIT, 0); });
    m_tray.setMenu(&m_menu, exit);
    // A double click gives the menu's first command.
    m_tray.onDoubleClick([this] { platform::postMessage(m_window.handle(), WM_COMMAND, IDM_EXIT, 0); });
    const QString tip = QString::fromStdString(comProgram).left(MaxTipLength);
    // Where the desktop has no tray the process runs without the icon; the
    // icon appears by itself if a tray shows up later.
    if (!m_tray.add(programIcon(comProgram), tip))
        Trace("TRAY NOT AVAILABLE");
}

void CComWindow::about()
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("QZCOM 정보"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(builtInIcon().pixmap(32, 32));
    row->addWidget(icon);
    row->addWidget(new QLabel(QStringLiteral("QZCOM, 버전 1.0")));
    layout->addLayout(row);
    auto* ok = new QPushButton(QStringLiteral("확인"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignCenter);
    dialog.exec();
}

void CComWindow::exitFromMenu()
{
    if (m_exiting)
        return;
    m_exiting = true;
    // The window is destroyed once its handler has returned; the loop then
    // ends and the server side is freed after it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this] {
            m_timer.stop();
            // The quit goes through the window's thread port, so it is
            // asked for while the window still exists.
            platform::postQuitMessage(0);
            m_window.destroy();
        },
        Qt::QueuedConnection);
}

} // namespace comproc
