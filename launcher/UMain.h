#pragma once
// The login form: user id, password and certificate password, the two
// "remember" boxes, the status line, and the buttons to log in, to open the
// settings and to close. It owns the launcher's data module and the client
// of the communication process, and reacts to the process's status.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <memory>

#include <platform/runtime.h>

#include "DMain.h"
#include "UKivExceptMgr.h"
#include "UKivZUComMgr.h"

class TfrmMain : public QWidget {
public:
    static constexpr const char* SharedBlockError = "공유메모리를 만들 수 없어 로그인할 수 없습니다.";
    static constexpr const char* CheckError = "버전 확인을 마치지 못했습니다. 다시 접속해 주십시요.";
    static constexpr const char* UpdateError = "업데이트 프로그램을 실행할 수 없습니다. 다시 접속해 주십시요.";
    // How long a communication process told to quit has before it is ended.
    static constexpr std::chrono::milliseconds ComQuitLimit{10000};

    TfrmMain(const TLoginConfig& Config, TLauncherHooks Hooks = {});
    ~TfrmMain() override;

    QLineEdit edt_UserID;
    QLineEdit edt_PassWd;
    QLineEdit edt_PrivateKey;
    QCheckBox cb_SaveUser{"아이디저장"};
    QCheckBox cb_SavePassWd{"비밀번호 저장"};
    QPushButton btn_Connect{"접속"};
    QPushButton btn_Setup{"설정"};
    QPushButton btn_Close{"닫기"};
    QLabel lb_RecvMsg;
    QLabel lb_Phone;
    QLabel lb_Group{"VIP 고객용"};
    QTimer tm_Start;
    TKivExceptMgr ExceptMgr;
    TKivZUComMgr ComMgr;

    TdmMain* dmMain() const { return FdmMain.get(); }

    // Shows a text in the status line (red, opaque).
    void RecvMsg(const QString& text);
    void RecvMsg(const std::string& text) { RecvMsg(QString::fromStdString(text)); }
    // After a completed version check: the inputs are locked and the start
    // of the main program is announced.
    void ShowStarting();
    // After a check that was not done: the text is shown, and the
    // communication process, still logged in, is closed so that the next
    // login starts a new one and runs in full; the login button comes back
    // once the old process is gone.
    void VersionFailed(const QString& text);

    void FormShow();
    void Login();
    void RecvStatus(int iServer, int iStatus, const std::string& sMsg);
    void CloseClick();
    void SetupClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const TLoginConfig& Config, TLauncherHooks Hooks);
    void RestoreCursor();
    // Finds or starts the communication process and registers for its
    // status; false when there is none.
    bool ConnectCom();
    // Called by FComGone: the login button comes back once the closed
    // communication process has ended (or was ended at the limit).
    void CheckComGone();

    std::unique_ptr<TdmMain> FdmMain;
    bool FShown = false;
    bool FWaitCursor = false;
    QTimer FComGone;
    platform::ProcessKey FOldCom;
    std::chrono::steady_clock::time_point FOldComLimit;
};
