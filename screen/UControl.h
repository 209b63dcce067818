#pragma once
// The control bar above the chart: the market and code shown, the period
// and step of the active chart and its bar counts. The data module and the
// main form write into it; the code box, the period bars and their handlers
// sit on top of this state.

#include <QWidget>

#include <string>

class QLabel;
class QLineEdit;
class QSpinBox;

class TfrmControl : public QWidget {
public:
    explicit TfrmControl(QWidget* parent = nullptr);

    int Market() const { return FMarket; }
    std::string Code() const;
    std::string CodeName() const;
    int Period() const { return FPeriod; }
    int Step() const { return FStep; }
    int MaxCount() const;
    int ViewCount() const;

    // Shows a market and its code (the code box's text and the name label);
    // true when the box held another code before.
    bool SetMarketCode(int iMarket, const std::string& Code, const std::string& CodeName);
    void SetCode(const std::string& Code, const std::string& CodeName);
    // The step is kept for periods other than minute (5) and tick (6).
    void SetPeriodStep(int iPeriod, int iStep);
    void SetMaxCount(int n);
    void SetViewCount(int n);

private:
    int FMarket = 0;
    int FPeriod = 1;
    int FStep = 30;
    QLabel* FName;
    QLineEdit* FCode;
    QSpinBox* FTotalCnt;
    QSpinBox* FViewCnt;
};
