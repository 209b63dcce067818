#include "UMain.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <QVBoxLayout>

#include <signal.h>

#include <platform/fs.h>
#include <platform/window.h>

#include "USetup.h"

namespace {

constexpr const char* SendError = "패킷전송중 에러가 발생했습니다.";
constexpr const char* Connecting = "서버에 접속중입니다....";
constexpr const char* UnknownError = "접속중 알수 없는 에러가 발생했습니다.";
constexpr const char* Starting = "프로그램 구동중입니다. 잠시만 기다려 주십시요";

} // namespace

TfrmMain::TfrmMain(const TLoginConfig& Config, TLauncherHooks Hooks) : QWidget(nullptr), ComMgr(this)
{
    setWindowTitle("CorvidHTS");
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setObjectName("frmMain");

    edt_UserID.setObjectName("edt_UserID");
    edt_PassWd.setObjectName("edt_PassWd");
    edt_PrivateKey.setObjectName("edt_PrivateKey");
    edt_UserID.setPlaceholderText("아이디");
    edt_PassWd.setPlaceholderText("비밀번호");
    edt_PrivateKey.setPlaceholderText("인증서 비밀번호");
    edt_PassWd.setEchoMode(QLineEdit::Password);
    edt_PrivateKey.setEchoMode(QLineEdit::Password);
    lb_RecvMsg.setObjectName("lb_RecvMsg");

    auto* grid = new QGridLayout;
    grid->addWidget(&edt_UserID, 0, 0);
    grid->addWidget(&edt_PassWd, 1, 0);
    grid->addWidget(&edt_PrivateKey, 2, 0);
    grid->addWidget(&btn_Connect, 0, 1, 3, 1);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(&cb_SaveUser);
    boxes->addWidget(&cb_SavePassWd);
    boxes->addStretch();
    boxes->addWidget(&btn_Setup);
    boxes->addWidget(&btn_Close);
    auto* column = new QVBoxLayout(this);
    column->addWidget(&lb_Group);
    column->addLayout(grid);
    column->addLayout(boxes);
    column->addWidget(&lb_RecvMsg);
    column->addWidget(&lb_Phone);

    FComGone.setInterval(50);
    connect(&FComGone, &QTimer::timeout, this, [this] { CheckComGone(); });
    tm_Start.setInterval(100);
    tm_Start.setSingleShot(true);
    connect(&tm_Start, &QTimer::timeout, this, [this] {
        if (FdmMain)
            FdmMain->RunVersion();
    });

    ComMgr.AutoActive = false;
    ComMgr.SetPath(".\\");
    ComMgr.ComName = "KIVCOM";
    ComMgr.MaxDelayTime = 20;
    ComMgr.LauncherBuild = true;
    ComMgr.OnRecvStatus = [this](int server, int status, const std::string& msg) { RecvStatus(server, status, msg); };

    // Enter walks from the user id to the password, to the certificate
    // password, and there logs in.
    connect(&edt_UserID, &QLineEdit::returnPressed, this, [this] { edt_PassWd.setFocus(); });
    connect(&edt_PassWd, &QLineEdit::returnPressed, this, [this] { edt_PrivateKey.setFocus(); });
    connect(&edt_PrivateKey, &QLineEdit::returnPressed, this, [this] { Login(); });
    connect(&btn_Connect, &QPushButton::clicked, this, [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        FWaitCursor = true;
        Login();
    });
    connect(&btn_Close, &QPushButton::clicked, this, [this] { CloseClick(); });
    connect(&btn_Setup, &QPushButton::clicked, this, [this] { SetupClick(); });
    connect(&cb_SaveUser, &QCheckBox::clicked, this, [this](bool on) {
        if (FdmMain)
            FdmMain->fSaveUserID = on;
    });
    connect(&cb_SavePassWd, &QCheckBox::clicked, this, [this](bool on) {
        if (FdmMain)
            FdmMain->FSavePassWd = on;
    });

    FormCreate(Config, std::move(Hooks));
}

TfrmMain::~TfrmMain()
{
    RestoreCursor();
    FdmMain.reset();
}

void TfrmMain::FormCreate(const TLoginConfig& Config, TLauncherHooks Hooks)
{
    FdmMain = std::make_unique<TdmMain>(Config, std::move(Hooks));
    FdmMain->FfmMain = this;
    ComMgr.SetPath(FdmMain->fPath);
    cb_SaveUser.setChecked(FdmMain->fSaveUserID);
    edt_UserID.setText(QString::fromStdString(FdmMain->fUserID));
    cb_SavePassWd.setChecked(FdmMain->FSavePassWd);
    edt_PassWd.setText(QString::fromStdString(FdmMain->fPassWd));
    edt_PrivateKey.setText(QString::fromStdString(FdmMain->fPrivateKey));

    const std::filesystem::path picture = platform::fs::resolve(FdmMain->fPath, "data/login_vip.jpg");
    std::error_code ec;
    if (std::filesystem::is_regular_file(picture, ec)) {
        const QPixmap pixmap(QString::fromStdString(picture.string()));
        if (!pixmap.isNull()) {
            QPalette palette = this->palette();
            palette.setBrush(QPalette::Window, pixmap);
            setPalette(palette);
            setAutoFillBackground(true);
            setFixedSize(pixmap.size());
            setMask(pixmap.createHeuristicMask());
        }
    }
    if (!FdmMain->Ready())
        RecvMsg(QString(SharedBlockError));
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (FShown)
        return;
    FShown = true;
    // After the first paint: finding or starting the communication process
    // may take a few seconds.
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TfrmMain::FormShow()
{
    if (!FdmMain)
        return;
    ExceptMgr.SetActive(true);
    ConnectCom();
    const std::string phone = TLoginConfig::Value(FdmMain->Config().Reserv1);
    if (!phone.empty())
        lb_Phone.setText(QString::fromStdString("고객지원 " + phone));
    // A copy of the launcher under another name shuts the system down.
    if (!platform::fs::sameProgram(FdmMain->Hooks().ExeName, TLoginConfig::Value(FdmMain->Config().LoginProgram))) {
        ComMgr.ServerClose();
        close();
    }
}

bool TfrmMain::ConnectCom()
{
    ComMgr.Initialize();
    ComMgr.SetPath(FdmMain->fPath);
    ComMgr.ServerStart();
    return platform::isWindow(ComMgr.ComWindow());
}

void TfrmMain::RecvMsg(const QString& text)
{
    lb_RecvMsg.setAutoFillBackground(true);
    QPalette palette = lb_RecvMsg.palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    lb_RecvMsg.setPalette(palette);
    lb_RecvMsg.setText(text);
}

void TfrmMain::RestoreCursor()
{
    if (FWaitCursor) {
        FWaitCursor = false;
        QApplication::restoreOverrideCursor();
    }
}

void TfrmMain::Login()
{
    // No login while the main program starts or the last communication
    // process is still going (Enter in the last edit as well as the button).
    if (!FdmMain || !btn_Connect.isEnabled())
        return;
    TdmMain& dm = *FdmMain;
    dm.fSaveUserID = cb_SaveUser.isChecked();
    dm.fUserID = edt_UserID.text().toStdString();
    dm.fPassWd = edt_PassWd.text().toStdString();
    dm.fPrivateKey = edt_PrivateKey.text().toStdString();
    dm.SaveInfo();
    // The password travels as PassWd, the certificate password as PublicKey.
    // A login that did not go out (no communication process, or a send
    // error) is shown as the failure it is. After a check that was not done
    // the process was closed: this login starts a new one.
    if ((!platform::isWindow(ComMgr.ComWindow()) && !ConnectCom())
        || ComMgr.Login(dm.fGroupID, dm.fUserID, dm.fPassWd, dm.fPrivateKey) > 0) {
        RecvMsg(QString(SendError));
        RestoreCursor();
        return;
    }
    RecvMsg(QString(Connecting));
}

void TfrmMain::RecvStatus(int, int iStatus, const std::string& sMsg)
{
    // What a communication process being closed still says is no news.
    if (FComGone.isActive())
        return;
    if (iStatus == 1)
        tm_Start.start();
    else if (iStatus < 10001)
        RecvMsg(sMsg);
    else
        RecvMsg(QString(UnknownError));
    RestoreCursor();
}

void TfrmMain::ShowStarting()
{
    cb_SaveUser.setEnabled(false);
    edt_UserID.setEnabled(false);
    edt_PassWd.setEnabled(false);
    btn_Connect.setEnabled(false);
    RecvMsg(QString(Starting));
}

void TfrmMain::VersionFailed(const QString& text)
{
    RecvMsg(text);
    RestoreCursor();
    const platform::Handle com = ComMgr.ComWindow();
    if (com == 0)
        return;
    const pid_t pid = platform::windowProcessId(com);
    // The process refuses a login while it is logged in: log out of every
    // server, and close it.
    ComMgr.Logout(0);
    ComMgr.ServerClose(); // forgets its window as well
    if (pid <= 0)
        return;
    FOldCom = {pid, platform::processStartTime(pid).value_or(0)};
    if (!platform::isAlive(FOldCom))
        return;
    FOldComLimit = std::chrono::steady_clock::now() + ComQuitLimit;
    btn_Connect.setEnabled(false);
    FComGone.start();
}

void TfrmMain::CheckComGone()
{
    if (platform::isAlive(FOldCom)) {
        if (std::chrono::steady_clock::now() < FOldComLimit)
            return;
        // A process that does not quit would take the next login and
        // refuse it.
        SendToLogViewer("COM NOT CLOSED >> " + std::to_string(FOldCom.pid));
        if (platform::isAlive(FOldCom))
            ::kill(FOldCom.pid, SIGKILL);
    }
    FComGone.stop();
    btn_Connect.setEnabled(true);
}

void TfrmMain::CloseClick()
{
    if (FdmMain)
        FdmMain->SaveInfo();
    ComMgr.ServerClose();
    close();
}

void TfrmMain::SetupClick()
{
    if (!FdmMain)
        return;
    TfrmSetup setup(*FdmMain, this);
    setup.exec();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    ComMgr.ServerClose();
    RestoreCursor();
    QWidget::closeEvent(event);
    FdmMain.reset();
}
