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

#include <memory>

#include "DMain.h"
#include "UKivExceptMgr.h"
#include "UKivZUComMgr.h"

class TfrmMain : public QWidget {
public:
    static constexpr const char* SharedBlockError = "공유메모리를 만들 수 없어 로그인할 수 없습니다.";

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

    std::unique_ptr<TdmMain> FdmMain;
    bool FShown = false;
    bool FWaitCursor = false;
};
