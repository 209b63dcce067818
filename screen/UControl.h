#pragma once
// The control bar above the chart: the name label and the code box, and the
// two period bars (domestic markets and overseas markets, one visible at a
// time) in which the user picks the period, the step and the bar counts of
// the active chart.
//
// Only what the user does reaches the handlers: the program's own writes
// (SetCode, SetMarketCode with a code, SetPeriodStep, SetMaxCount,
// SetViewCount) move the controls and ask nothing of the data module or the
// chart library. A text written into the code box by one of its popups, or
// by an overseas shortcut, counts as the user's.

#include <QColor>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/proc.h"

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TKivCodeEdit;
class Tdm9140;

// Sets the priority class of every process of that program name; true when
// at least one could be changed.
using TSetProcessPriority = std::function<bool(std::string_view exeName, platform::proc::Priority priority)>;
bool SetProcessPriority(std::string_view exeName, platform::proc::Priority priority);

using TChangePeriodEvent = std::function<void(QWidget* Sender, int Period, int Step)>;
using TChangeCountEvent = std::function<void(QWidget* Sender)>;

// The domestic period bar.
class TfrmControl01 : public QWidget {
public:
    explicit TfrmControl01(QWidget* parent = nullptr);

    TChangePeriodEvent OnChangePeriod;
    TChangeCountEvent OnChangeMaxCount;
    TChangeCountEvent OnChangeViewCount;
    std::function<void()> OnAlram;             // "알림"
    TSetProcessPriority SetPriority;           // default: SetProcessPriority

    int Period() const;
    int Step() const;
    void SetPeriodStep(int p, int s);
    // The step buttons as one group with the button of step n pressed (and
    // the step box showing n); 0 releases them all and ungroups them.
    void DownStep(int n);

    // What the user does.
    void ClickPeriod(int tag);
    void ClickStep(int step);
    void EditStep(const QString& text);
    void EnterTotalCnt();
    void EnterViewCnt();
    void ClickSpeed();

    QToolButton* PeriodButton(int tag) const;
    QToolButton* StepButton(int step) const;
    QComboBox* cb_CandleCnt;
    QLineEdit* edt_TotalCnt;
    QLineEdit* edt_ViewCnt;
    QToolButton* btn_Alram;
    QToolButton* btn_Speed;
    bool Speed() const { return FSpeed; }
    QColor SpeedColor() const;

    static const QColor Red;
    static const QColor Pale;

private:
    void SetSpeedColor(const QColor& color);
    // Presses "분" unless "분" or "틱" is pressed; the period (5 or 6).
    int MinuteOrTick();
    // The program's write of a step into the step box.
    void ShowStep(int step);
    // Groups the step buttons with the one of step n pressed (none when n
    // is not one of theirs); the box is left as it is.
    void PressStep(int n);

    bool FSpeed = false;
    bool FStepGrouped = false;
    // The active chart's minute or tick step as the bar last showed or sent
    // it: a change to the same step sends nothing.
    int FStep = 30;
    QButtonGroup* FPeriodGroup;
    std::vector<QToolButton*> FStepButtons;
};

// The overseas period bar.
class TfrmControl02 : public QWidget {
public:
    explicit TfrmControl02(QWidget* parent = nullptr);

    TChangePeriodEvent OnChangePeriod;
    TChangeCountEvent OnChangeMaxCount;
    TChangeCountEvent OnChangeViewCount;
    // A shortcut: the symbol to put into the code box.
    std::function<void(const QString& Symbol)> OnShortcut;

    int Period() const;
    int Step() const;
    void SetPeriodStep(int p, int s);

    void ClickPeriod(int tag);
    void EditStep(const QString& text);
    void EnterViewCnt();
    void ClickShortcut(int index); // 1 to 8

    QToolButton* PeriodButton(int tag) const;
    QComboBox* cb_CandleCnt;
    QLineEdit* edt_TotalCnt;
    QLineEdit* edt_ViewCnt;

private:
    QButtonGroup* FPeriodGroup;
    QButtonGroup* FShortcuts;
    // The active chart's minute step as last told or sent (the box keeps the
    // trader's text): a change to the same step sends nothing.
    int FStep = 30;
};

class TfrmControl : public QWidget {
public:
    explicit TfrmControl(QWidget* parent = nullptr);
    ~TfrmControl() override;

    void SetDataModule(Tdm9140* dm) { Fdm9140 = dm; }

    int Market() const { return FMarket; }
    std::string Code() const;
    std::string CodeName() const;
    const std::string& SubCode() const { return FSubCode; }
    const std::string& GroupCode() const { return FGroupCode; }
    int Period() const;
    int Step() const;
    int MaxCount() const;
    int ViewCount() const;

    void SetCodeName(const std::string& name);
    void SetSubCode(const std::string& subCode) { FSubCode = subCode; }
    void SetGroupCode(const std::string& groupCode) { FGroupCode = groupCode; }

    // Shows a market and its code; true when the box held another text
    // before. An empty code takes the first entry of the box's list (which
    // counts as the user's choice).
    bool SetMarketCode(int iMarket, const std::string& Code, const std::string& CodeName);
    void SetCode(const std::string& Code, const std::string& CodeName);
    // The step is kept for periods other than minute (5) and tick (6).
    void SetPeriodStep(int iPeriod, int iStep);
    void SetMaxCount(int n);
    void SetViewCount(int n);

    TKivCodeEdit* CodeBox() const { return cb_Code; }
    QLabel* NameLabel() const { return lb_Name; }
    TfrmControl01* Domestic() const { return FControl01; }
    TfrmControl02* Overseas() const { return FControl02; }
    bool OverseasShown() const;

    // Enter in the code box.
    void CodeBoxEnter();
    // The code box's alternate button: the code search dialog. `exec` shows
    // it modally (tests answer for the user).
    std::function<int(QWidget* dialog)> ExecDialog;
    void CodeBoxAltButton();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CodeBoxChange();
    void CheckCode();
    // The program's write of a code into the box: written, already there,
    // or kept out by what the user has typed since the box last showed it.
    enum class TCodeWrite { Written, Same, KeptTyped };
    TCodeWrite WriteCode(const std::string& Code);
    // The box itself, its buttons or its popup lists.
    bool InCodeBox(const QObject* object) const;
    // Typing left unfinished: the box shows the active chart's code again.
    void EndTyping();
    void ChangePeriod(int Period, int Step);

    int FMarket = 0;
    bool FChanged = true;
    // The active chart's code: the code the program last wrote into the
    // box or found there (a code charted or told by the chart library,
    // never one being typed), and whether the user has typed into the box
    // since, with no mouse press outside the box after the typing.
    std::string FShownCode;
    bool FTyped = false;
    Tdm9140* Fdm9140 = nullptr;
    std::string FSubCode;
    std::string FGroupCode;
    QWidget* pan_Code;
    QLabel* lb_Name;
    TKivCodeEdit* cb_Code;
    QWidget* pan_Control;
    TfrmControl01* FControl01;
    TfrmControl02* FControl02;
};
