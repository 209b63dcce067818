#include "UControl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

TfrmControl::TfrmControl(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    FCode = new QLineEdit(this);
    FCode->setMaxLength(6);
    FCode->setFixedWidth(80);
    FName = new QLabel(QStringLiteral("이름"), this);
    FName->setMinimumWidth(120);
    FTotalCnt = new QSpinBox(this);
    FTotalCnt->setRange(0, 99999);
    FTotalCnt->setValue(1000);
    FViewCnt = new QSpinBox(this);
    FViewCnt->setRange(0, 99999);
    FViewCnt->setValue(400);
    layout->addWidget(FCode);
    layout->addWidget(FName);
    layout->addStretch(1);
    layout->addWidget(new QLabel(QStringLiteral("기간:"), this));
    layout->addWidget(FTotalCnt);
    layout->addWidget(FViewCnt);
}

std::string TfrmControl::Code() const { return FCode->text().toStdString(); }
std::string TfrmControl::CodeName() const { return FName->text().toStdString(); }
int TfrmControl::MaxCount() const { return FTotalCnt->value(); }
int TfrmControl::ViewCount() const { return FViewCnt->value(); }

bool TfrmControl::SetMarketCode(int iMarket, const std::string& Code, const std::string& CodeName)
{
    FMarket = iMarket;
    FCode->setMaxLength(iMarket == 4 ? 8 : iMarket >= 5 ? 10 : 6);
    const bool differed = FCode->text().toStdString() != Code;
    SetCode(Code, CodeName);
    return differed;
}

void TfrmControl::SetCode(const std::string& Code, const std::string& CodeName)
{
    // Writes of the program reach no change handler.
    const QSignalBlocker blockCode(FCode);
    FName->setText(QString::fromStdString(Code == "K2FA0200" ? std::string("연결선물") : CodeName));
    if (FCode->text().trimmed().toStdString() != Code)
        FCode->setText(QString::fromStdString(Code));
}

void TfrmControl::SetPeriodStep(int iPeriod, int iStep)
{
    FPeriod = iPeriod;
    if (iPeriod == 5 || iPeriod == 6)
        FStep = iStep;
}

void TfrmControl::SetMaxCount(int n)
{
    const QSignalBlocker block(FTotalCnt);
    FTotalCnt->setValue(n);
}

void TfrmControl::SetViewCount(int n)
{
    const QSignalBlocker block(FViewCnt);
    FViewCnt->setValue(n);
}
