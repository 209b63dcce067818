#pragma once
// The launcher's settings form: a test of the securities firm's module, a
// full download at the next version check, and the group id written back
// to the configuration file.

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "UHUPLMgr.h"

class TdmMain;

class TfrmSetup : public QDialog {
public:
    TfrmSetup(TdmMain& DataModule, QWidget* parent = nullptr);
    ~TfrmSetup() override;

    QLabel lb_Tarvok{"타르보증권 모듈 테스트후 \n\n자동으로 로그인창이 종료될수 있습니다."};
    QPushButton btn_Tarvok{"타르보API 체크"};
    QCheckBox cb_RecvMast{"마스터 다시 받기"};
    QCheckBox cb_SaveUser{"전체 다시 내려 받기"};
    QPushButton btn_Ok{"저 장"};
    QPushButton btn_Cancel{"닫 기"};
    TKivHUPLMgr HUPLMgr;

    void TarvokClick();
    void OkClick();

private:
    TdmMain& FdmMain;
};
