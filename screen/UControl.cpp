#include "UControl.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "D9140.h"
#include "UCodeSearch.h"
#include "UKivCodeEdit.h"
#include "UZOLCHARTMgr.h"
#include "UKivComponent.h"
#include "platform/text.h"

const QColor TfrmControl01::Red(255, 0, 0);
const QColor TfrmControl01::Pale(230, 232, 242);

bool SetProcessPriority(std::string_view exeName, platform::proc::Priority priority)
{
    return platform::proc::setPriority(exeName, priority) > 0;
}

namespace {

// A box's text read as a whole number; `fallback` when it is not one.
int Number(const QString& text, int fallback)
{
    const auto value = platform::text::parseInteger(text.trimmed().toStdString());
    return value && *value >= INT32_MIN && *value <= INT32_MAX ? static_cast<int>(*value) : fallback;
}

// A step typed into a step box: the text read as a whole number, 1 when it
// is not one or is below 1 (no chart has bars of 0 minutes or ticks), and
// at most `most`.
int TypedStep(const QString& text, int most) { return std::clamp(Number(text, 1), 1, most); }

// Whether a step box's text asks for `step` as it stands: its number, or
// for step 1 a text that is no number of 1 or more.
bool Spells(const QString& text, int step) { return std::max(Number(text, 1), 1) == step; }

// The most minutes, or ticks, a bar of the period may span.
int MostSteps(int period) { return period == 6 ? 1000 : 500; }

QToolButton* MakeButton(QWidget* parent, QLayout* layout, const QString& caption, bool checkable)
{
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setCheckable(checkable);
    button->setAutoRaise(true);
    layout->addWidget(button);
    return button;
}

// The step box's text written by the program (reaches no handler). The
// list's current entry follows the text (none when the step is not an
// entry): an editable combo box takes a text that names another entry than
// its current one, when its edit ends for any reason (a focus move, its bar
// hidden, Enter), for a choice of that entry.
void SetBoxText(QComboBox* box, const QString& text)
{
    const QSignalBlocker block(box);
    const int index = box->findText(text);
    if (index != box->currentIndex()) {
        const int cursor = box->lineEdit()->cursorPosition();
        box->setCurrentIndex(index); // writes the entry's text, or none
        box->setEditText(text);
        box->lineEdit()->setCursorPosition(cursor);
    } else if (box->currentText() != text) {
        box->setEditText(text);
    }
}

void SetBoxText(QComboBox* box, int step) { SetBoxText(box, QString::number(step)); }

// The step box after the trader's change asked for `step`: the text stays
// as typed, so that the next key joins what the trader sees (a 1 put in for
// an emptied box or a 0 would turn the next 5 into 15). Only a number above
// the most a bar spans shows as that most.
void KeepTyped(QComboBox* box, const QString& text, int step)
{
    SetBoxText(box, Number(text, step) > step ? QString::number(step) : text);
}

// The trader leaves the step box (the focus moves on, Enter): it shows the
// step in effect, so an emptied box or a 0 then reads 1.
void SettleStepBox(QComboBox* box, int most)
{
    const QString step = QString::number(TypedStep(box->currentText(), most));
    if (box->currentText() != step)
        SetBoxText(box, step);
}

// The step box: its fixed list and the text "30". A typed step is not added
// to the list, and no entry is completed into what is typed: the text typed
// is the step.
QComboBox* MakeStepBox(QWidget* parent, QLayout* layout, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->addItems(items);
    SetBoxText(box, 30);
    box->setFixedWidth(56);
    layout->addWidget(box);
    return box;
}

QLineEdit* MakeCountBox(QWidget* parent, QLayout* layout, int value)
{
    auto* edit = new QLineEdit(QString::number(value), parent);
    edit->setValidator(new QIntValidator(0, 99999, edit));
    edit->setFixedWidth(48);
    layout->addWidget(edit);
    return edit;
}

// One notch of the wheel over the focused step box whose text is no entry
// of its list (a step typed, 7). Qt turns such a box to the list's first
// entry down and to nothing up; here it turns to the nearest entry in the
// wheel's direction, as it does from an entry: from 7, down gives 10 and up
// gives 5. Past either end of the list the step stays. A box showing an
// entry is left to Qt.
class StepWheel : public QObject {
public:
    StepWheel(QComboBox* box, std::function<void(const QString&)> change, std::function<int()> most)
        : QObject(box), FBox(box), FChange(std::move(change)), FMost(std::move(most))
    {
        box->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != FBox || event->type() != QEvent::Wheel || !FBox->hasFocus()
            || FBox->findText(FBox->currentText()) >= 0)
            return false;
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta == 0)
            return false;
        const int step = TypedStep(FBox->currentText(), FMost());
        int nearest = -1, nearestStep = 0;
        for (int i = 0; i < FBox->count(); ++i) {
            const int entry = Number(FBox->itemText(i), 0);
            const bool ahead = delta < 0 ? entry > step : entry < step;
            if (ahead && (nearest < 0 || std::abs(entry - step) < std::abs(nearestStep - step))) {
                nearest = i;
                nearestStep = entry;
            }
        }
        if (nearest >= 0)
            FChange(FBox->itemText(nearest));
        event->accept();
        return true;
    }

private:
    QComboBox* FBox;
    std::function<void(const QString&)> FChange;
    std::function<int()> FMost;
};

// The trader's own changes of a step box: a text typed, an entry chosen
// from its list (or turned to by the wheel once the box has the focus).
// Qt also reports an entry "chosen" when an edit ends on a text naming
// another entry than the current one; SetBoxText keeps the two together, so
// that a focus move or Enter chooses nothing.
void ConnectStepBox(QComboBox* box, const std::function<void(const QString&)>& change,
                    const std::function<int()>& most)
{
    QObject::connect(box->lineEdit(), &QLineEdit::textEdited, box, change);
    QObject::connect(box, &QComboBox::textActivated, box, change);
    QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, box, [box, most] { SettleStepBox(box, most()); });
    new StepWheel(box, change, most);
}

// Whether `object` is `holder` or belongs to it (its buttons, its popup
// list, which is a window of its own).
bool Within(const QObject* object, const QObject* holder)
{
    for (; object; object = object->parent())
        if (object == holder)
            return true;
    return false;
}

void Press(QButtonGroup* group, int tag)
{
    if (QAbstractButton* button = group->button(tag))
        button->setChecked(true);
}

} // namespace

// ---------------------------------------------------------------- domestic

TfrmControl01::TfrmControl01(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    FPeriodGroup = new QButtonGroup(this);
    const std::pair<const char*, int> periods[] = {{"일", 1}, {"주", 2}, {"월", 3}, {"년", 4},
                                                   {"분", 5}, {"틱", 6}, {"기", 7}};
    for (const auto& [caption, tag] : periods) {
        QToolButton* button = MakeButton(this, layout, QString::fromUtf8(caption), true);
        FPeriodGroup->addButton(button, tag);
        if (tag == 7)
            button->hide(); // no handler
        else
            connect(button, &QToolButton::clicked, this, [this, tag = tag] { ClickPeriod(tag); });
    }
    Press(FPeriodGroup, 1);
    for (int step : {1, 2, 5, 15, 30}) {
        QToolButton* button = MakeButton(this, layout, QString::number(step), true);
        button->setProperty("step", step);
        connect(button, &QToolButton::clicked, this, [this, step] { ClickStep(step); });
        FStepButtons.push_back(button);
    }
    cb_CandleCnt = MakeStepBox(this, layout,
                               {"1", "2", "3", "5", "10", "15", "20", "30", "60", "90", "120"});
    ConnectStepBox(cb_CandleCnt, [this](const QString& t) { EditStep(t); }, [this] { return MostSteps(Period()); });
    layout->addWidget(new QLabel(QStringLiteral("기간:"), this));
    edt_TotalCnt = MakeCountBox(this, layout, 1000);
    layout->addWidget(new QLabel(QStringLiteral("중"), this));
    edt_ViewCnt = MakeCountBox(this, layout, 400);
    connect(edt_TotalCnt, &QLineEdit::returnPressed, this, [this] { EnterTotalCnt(); });
    connect(edt_ViewCnt, &QLineEdit::returnPressed, this, [this] { EnterViewCnt(); });
    btn_Alram = MakeButton(this, layout, QStringLiteral("알림"), false);
    btn_Speed = MakeButton(this, layout, QStringLiteral("속도업"), false);
    btn_Speed->setToolTip(QStringLiteral("데이터가 느리게 수집될때 써주세요"));
    layout->addWidget(new QLabel(QStringLiteral("데이터가 느리게 수집될때 써주세요"), this));
    layout->addStretch(1);
    connect(btn_Alram, &QToolButton::clicked, this, [this] {
        if (OnAlram)
            OnAlram();
    });
    connect(btn_Speed, &QToolButton::clicked, this, [this] { ClickSpeed(); });
    SetPriority = SetProcessPriority;
}

QToolButton* TfrmControl01::PeriodButton(int tag) const
{
    return static_cast<QToolButton*>(FPeriodGroup->button(tag));
}

QToolButton* TfrmControl01::StepButton(int step) const
{
    for (QToolButton* button : FStepButtons)
        if (button->property("step").toInt() == step)
            return button;
    return nullptr;
}

int TfrmControl01::Period() const
{
    const int id = FPeriodGroup->checkedId();
    return id >= 1 && id <= 6 ? id : 0;
}

int TfrmControl01::Step() const
{
    const int period = Period();
    if (period != 5 && period != 6)
        return 0;
    for (const QToolButton* button : FStepButtons)
        if (button->isChecked())
            return button->property("step").toInt();
    // The step in effect: while the trader types, the box may read 0 or
    // nothing for a step of 1.
    return TypedStep(cb_CandleCnt->currentText(), MostSteps(period));
}

void TfrmControl01::ShowStep(int step)
{
    SetBoxText(cb_CandleCnt, step);
    FStep = step;
}

void TfrmControl01::PressStep(int n)
{
    FStepGrouped = true;
    for (QToolButton* button : FStepButtons)
        button->setChecked(button->property("step").toInt() == n);
}

void TfrmControl01::DownStep(int n)
{
    if (n != 0) {
        PressStep(n);
        ShowStep(n);
    } else {
        FStepGrouped = false;
        for (QToolButton* button : FStepButtons)
            button->setChecked(false);
    }
}

void TfrmControl01::SetPeriodStep(int p, int s)
{
    if (p >= 1 && p <= 6)
        Press(FPeriodGroup, p);
    // Step buttons belong to minutes and ticks: on other periods they are
    // all released, and the step box keeps the step for the next change.
    if (p == 5 || p == 6) {
        // The chart's notice of the step the trader's text already spells
        // (its answer to the change just asked) leaves the text as typed:
        // a "0" stays 0 for the next digit to join.
        if (s != 0 && Spells(cb_CandleCnt->currentText(), s)) {
            PressStep(s);
            FStep = s;
        } else {
            DownStep(s);
        }
    } else {
        DownStep(0);
        if (s != 0)
            ShowStep(s);
    }
}

void TfrmControl01::ClickPeriod(int tag)
{
    Press(FPeriodGroup, tag);
    if (tag == 5 || tag == 6) {
        DownStep(30);
    } else {
        DownStep(0);
    }
    if (OnChangePeriod)
        OnChangePeriod(this, tag, TypedStep(cb_CandleCnt->currentText(), MostSteps(tag)));
}

int TfrmControl01::MinuteOrTick()
{
    const int period = FPeriodGroup->checkedId();
    if (period != 5 && period != 6) {
        Press(FPeriodGroup, 5);
        return 5;
    }
    return period;
}

void TfrmControl01::ClickStep(int step)
{
    if (!FStepGrouped)
        DownStep(step);
    else if (QToolButton* button = StepButton(step))
        button->setChecked(true);
    for (QToolButton* button : FStepButtons)
        if (button->property("step").toInt() != step)
            button->setChecked(false);
    const int period = MinuteOrTick();
    ShowStep(step);
    if (OnChangePeriod)
        OnChangePeriod(this, period, step);
}

void TfrmControl01::EditStep(const QString& text)
{
    const int period = Period() == 6 ? 6 : 5;
    const int step = TypedStep(text, MostSteps(period));
    // The step the chart has already (an entry chosen again, "00" after
    // "0"): nothing goes out twice.
    const bool applied = Period() == period && FStep == step;
    MinuteOrTick();
    PressStep(step);
    KeepTyped(cb_CandleCnt, text, step);
    FStep = step;
    if (!applied && OnChangePeriod)
        OnChangePeriod(this, period, step);
}

void TfrmControl01::EnterTotalCnt()
{
    edt_TotalCnt->setText(QString::number(Number(edt_TotalCnt->text(), 0)));
    if (OnChangeMaxCount)
        OnChangeMaxCount(this);
}

void TfrmControl01::EnterViewCnt()
{
    edt_ViewCnt->setText(QString::number(Number(edt_ViewCnt->text(), 0)));
    if (OnChangeViewCount)
        OnChangeViewCount(this);
}

QColor TfrmControl01::SpeedColor() const { return btn_Speed->palette().color(QPalette::ButtonText); }

void TfrmControl01::SetSpeedColor(const QColor& color)
{
    QPalette palette = btn_Speed->palette();
    palette.setColor(QPalette::ButtonText, color);
    btn_Speed->setPalette(palette);
}

void TfrmControl01::ClickSpeed()
{
    // High priority for the communication process and this program, or back
    // to normal; the colour tells after each program whether it worked.
    const auto priority = FSpeed ? platform::proc::Priority::Normal : platform::proc::Priority::High;
    for (const char* name : {"KIVCOM.exe", "S9140.exe"}) {
        const bool done = SetPriority && SetPriority(name, priority);
        SetSpeedColor(done != FSpeed ? Red : Pale);
    }
    FSpeed = !FSpeed;
}

// ---------------------------------------------------------------- overseas

TfrmControl02::TfrmControl02(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    FPeriodGroup = new QButtonGroup(this);
    const std::pair<const char*, int> periods[] = {{"일", 1}, {"주", 2}, {"월", 3}, {"년", 4}, {"분", 5}};
    for (const auto& [caption, tag] : periods) {
        QToolButton* button = MakeButton(this, layout, QString::fromUtf8(caption), true);
        FPeriodGroup->addButton(button, tag);
        connect(button, &QToolButton::clicked, this, [this, tag = tag] { ClickPeriod(tag); });
    }
    Press(FPeriodGroup, 1);
    cb_CandleCnt = MakeStepBox(this, layout, {"1", "2", "3", "5", "10", "15", "20", "30", "60", "120"});
    ConnectStepBox(cb_CandleCnt, [this](const QString& t) { EditStep(t); }, [] { return MostSteps(5); });
    edt_TotalCnt = MakeCountBox(this, layout, 2000);
    edt_ViewCnt = MakeCountBox(this, layout, 1000);
    connect(edt_ViewCnt, &QLineEdit::returnPressed, this, [this] { EnterViewCnt(); });
    FShortcuts = new QButtonGroup(this);
    const char* captions[] = {"다우존스", "나스닥", "S&&P500", "니케이225", "CBOE원유", "CBOE금", "중국상해", "원/달러"};
    for (int i = 0; i < 8; ++i) {
        QToolButton* button = MakeButton(this, layout, QString::fromUtf8(captions[i]), true);
        FShortcuts->addButton(button, i + 1);
        connect(button, &QToolButton::clicked, this, [this, i] { ClickShortcut(i + 1); });
    }
    layout->addStretch(1);
}

QToolButton* TfrmControl02::PeriodButton(int tag) const
{
    return static_cast<QToolButton*>(FPeriodGroup->button(tag));
}

int TfrmControl02::Period() const
{
    const int id = FPeriodGroup->checkedId();
    return id >= 1 && id <= 5 ? id : 0;
}

// The step in effect, as the typed text asked for it: never 0 for an
// emptied box, nor more than a bar spans.
int TfrmControl02::Step() const
{
    return Period() == 5 ? TypedStep(cb_CandleCnt->currentText(), MostSteps(5)) : 0;
}

void TfrmControl02::SetPeriodStep(int p, int s)
{
    if (p >= 1 && p <= 5)
        Press(FPeriodGroup, p);
    // The box keeps its text; the chart's step is remembered.
    if (p == 5)
        FStep = s;
}

void TfrmControl02::ClickPeriod(int tag)
{
    Press(FPeriodGroup, tag);
    if (tag == 5 || tag == 6) {
        SetBoxText(cb_CandleCnt, 30);
        FStep = 30;
    }
    if (OnChangePeriod)
        OnChangePeriod(this, tag, TypedStep(cb_CandleCnt->currentText(), MostSteps(5)));
}

void TfrmControl02::EditStep(const QString& text)
{
    const int step = TypedStep(text, MostSteps(5));
    const bool applied = Period() == 5 && FStep == step;
    Press(FPeriodGroup, 5);
    KeepTyped(cb_CandleCnt, text, step);
    FStep = step;
    if (!applied && OnChangePeriod)
        OnChangePeriod(this, 5, step);
}

void TfrmControl02::EnterViewCnt()
{
    edt_ViewCnt->setText(QString::number(Number(edt_ViewCnt->text(), 0)));
    if (OnChangeViewCount)
        OnChangeViewCount(this);
}

void TfrmControl02::ClickShortcut(int index)
{
    static const char* symbols[] = {"DJI@DJI", "NAS@IXIC", "SPI@SPX",    "NII@NI225",
                                    "USI@OIX", "USI@GOX",  "SHS@000001", "19USDSP"};
    if (index < 1 || index > 8)
        return;
    Press(FShortcuts, index);
    if (OnShortcut)
        OnShortcut(QString::fromLatin1(symbols[index - 1]));
}

// ---------------------------------------------------------------- the bar

TfrmControl::TfrmControl(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    pan_Code = new QWidget(this);
    auto* codeLayout = new QHBoxLayout(pan_Code);
    codeLayout->setContentsMargins(0, 0, 0, 0);
    cb_Code = new TKivCodeEdit(pan_Code);
    cb_Code->SetAltBtnVisible(true);
    cb_Code->SetMaxHist(0);
    cb_Code->ListType = ctHistory;
    cb_Code->setFixedWidth(110);
    lb_Name = new QLabel(QStringLiteral("이름"), pan_Code);
    lb_Name->setMinimumWidth(120);
    codeLayout->addWidget(cb_Code);
    codeLayout->addWidget(lb_Name);
    layout->addWidget(pan_Code);
    pan_Control = new QWidget(this);
    auto* controlLayout = new QVBoxLayout(pan_Control);
    controlLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pan_Control, 1);

    FControl02 = new TfrmControl02(pan_Control);
    FControl01 = new TfrmControl01(pan_Control);
    controlLayout->addWidget(FControl02);
    controlLayout->addWidget(FControl01);
    FControl01->OnChangePeriod = FControl02->OnChangePeriod = [this](QWidget*, int p, int s) { ChangePeriod(p, s); };
    FControl01->OnChangeMaxCount = FControl02->OnChangeMaxCount = [this](QWidget*) {
        if (Fdm9140 && Fdm9140->ChartMgr())
            Fdm9140->ChartMgr()->ChangeMaxCount(MaxCount());
    };
    FControl01->OnChangeViewCount = FControl02->OnChangeViewCount = [this](QWidget*) {
        if (Fdm9140 && Fdm9140->ChartMgr())
            Fdm9140->ChartMgr()->ChangeViewCount(ViewCount());
    };
    FControl01->OnAlram = [this] {
        if (Fdm9140)
            Fdm9140->ShowBoard();
    };
    FControl02->OnShortcut = [this](const QString& symbol) { cb_Code->setText(symbol); };
    FControl02->hide();

    connect(cb_Code, &QLineEdit::textChanged, this, [this] { CodeBoxChange(); });
    connect(cb_Code, &QLineEdit::textEdited, this, [this] { FTyped = true; });
    connect(cb_Code, &QLineEdit::returnPressed, this, [this] { CodeBoxEnter(); });
    cb_Code->OnAltBtnClick = [this](TKivCodeEdit*) { CodeBoxAltButton(); };
    // Mouse presses anywhere in the program: one in the box selects its
    // text, one elsewhere (a click on a chart) ends the typing.
    qApp->installEventFilter(this);
    ExecDialog = [](QWidget* dialog) { return static_cast<QDialog*>(dialog)->exec(); };
}

TfrmControl::~TfrmControl() = default;

std::string TfrmControl::Code() const { return cb_Code->text().toStdString(); }
std::string TfrmControl::CodeName() const { return lb_Name->text().toStdString(); }
void TfrmControl::SetCodeName(const std::string& name) { lb_Name->setText(QString::fromStdString(name)); }

bool TfrmControl::OverseasShown() const { return !FControl02->isHidden(); }

int TfrmControl::Period() const
{
    if (!FControl01->isHidden())
        return FControl01->Period();
    return OverseasShown() ? FControl02->Period() : 0;
}

int TfrmControl::Step() const
{
    if (!FControl01->isHidden())
        return FControl01->Step();
    return OverseasShown() ? FControl02->Step() : 0;
}

int TfrmControl::MaxCount() const { return Number(FControl01->edt_TotalCnt->text(), 0); }
int TfrmControl::ViewCount() const { return Number(FControl01->edt_ViewCnt->text(), 0); }

void TfrmControl::showEvent(QShowEvent* event)
{
    if (Fdm9140) {
        cb_Code->SetPath(QString::fromStdString(Fdm9140->ProgramFolder()));
        cb_Code->ScanData = QString::fromStdString(Fdm9140->StockScanData());
    }
    QWidget::showEvent(event);
}

bool TfrmControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return QWidget::eventFilter(watched, event);
    if (watched == cb_Code) {
        // A press in the code box selects its whole text.
        QTimer::singleShot(0, cb_Code, [box = cb_Code] { box->selectAll(); });
    } else if (qobject_cast<QWidget*>(watched) && !InCodeBox(watched)) {
        // The user has left the box (a click on a chart, the active one
        // included): what was typed goes, and the box shows the active
        // chart's code until the chart clicked tells its own.
        EndTyping();
    }
    // A press outside the step box the trader types in leaves it as Tab
    // does: a chart takes no focus when clicked, so the box would keep the
    // keys, and a later arrow key or digit would change the chart's step.
    // Losing the focus shows the step in effect. A press the box passes on
    // reaches the bar that holds it as well: the widget under the pointer
    // tells where the press was.
    if (auto* widget = qobject_cast<QWidget*>(watched)) {
        for (QComboBox* box : {FControl01->cb_CandleCnt, FControl02->cb_CandleCnt}) {
            if (!box->hasFocus())
                continue;
            const QWidget* pressed =
                QApplication::widgetAt(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            if (!Within(widget, box) && !(pressed && Within(pressed, box)))
                box->clearFocus();
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TfrmControl::InCodeBox(const QObject* object) const { return Within(object, cb_Code); }

void TfrmControl::EndTyping()
{
    if (!FTyped)
        return;
    FTyped = false;
    FChanged = false;
    cb_Code->setText(QString::fromStdString(FShownCode));
    FChanged = true;
}

bool TfrmControl::SetMarketCode(int iMarket, const std::string& Code, const std::string& CodeName)
{
    FMarket = iMarket;
    cb_Code->ActiveScan = false;
    struct Row {
        TCodeListType list;
        const char* file;
        bool scan;
        int maxLength;
    };
    std::optional<Row> row;
    switch (iMarket) {
    case 1: row = Row{ctHistory, "VEZ_STOCK", true, 6}; break;
    case 2: row = Row{ctMaster, "VEZ_KOSPI", false, 6}; break;
    case 3: row = Row{ctMaster, "VEZ_KOSDAQ", false, 6}; break;
    case 4: row = Row{ctHistory, "VEZ_FUTOPT", false, 8}; break;
    case 5:
    case 6: row = Row{ctHistory, "VEZ_FOREIGN", false, 10}; break;
    case 8: row = Row{ctHistory, "VEZ_GLOBAL", false, 10}; break;
    default: break;
    }
    if (row) {
        cb_Code->ListType = row->list;
        if (row->list == ctHistory)
            cb_Code->SetHistName(QString::fromLatin1(row->file));
        else
            cb_Code->MastName = QString::fromLatin1(row->file);
        cb_Code->ActiveScan = row->scan;
        cb_Code->SetMaxLength(row->maxLength);
    }
    const bool overseas = iMarket == 5 || iMarket == 6;
    FControl02->setHidden(!overseas);
    FControl01->setHidden(overseas);

    if (Code.empty()) {
        cb_Code->SetTopCode();
        return true;
    }
    const bool differed = cb_Code->text().toStdString() != Code;
    FChanged = false;
    WriteCode(Code);
    lb_Name->setText(QString::fromStdString(Code == "K2FA0200" ? std::string("연결선물") : CodeName));
    FChanged = true;
    return differed;
}

TfrmControl::TCodeWrite TfrmControl::WriteCode(const std::string& Code)
{
    // A code the box already showed or charted, told again while the user
    // types on (the chart of the first characters has loaded): the typed
    // text stays, so that no key is lost.
    const bool typedSince = FTyped && Code == FShownCode;
    FShownCode = Code;
    if (typedSince)
        return TCodeWrite::KeptTyped;
    FTyped = false;
    if (cb_Code->text().trimmed().toStdString() == Code)
        return TCodeWrite::Same;
    cb_Code->setText(QString::fromStdString(Code));
    return TCodeWrite::Written;
}

void TfrmControl::SetCode(const std::string& Code, const std::string& CodeName)
{
    const std::string name = Code == "K2FA0200" ? std::string("연결선물") : CodeName;
    FChanged = false;
    lb_Name->setText(QString::fromStdString(name));
    if (WriteCode(Code) == TCodeWrite::Same && !TrimText(CodeName).empty() && cb_Code->ListType == ctHistory)
        cb_Code->AddHistory(QString::fromStdString(Code), QString::fromStdString(name));
    FChanged = true;
}

void TfrmControl::CheckCode()
{
    if (!Fdm9140)
        return;
    // A code is looked up once it has the length of its market.
    const QString text = cb_Code->text().trimmed();
    const std::string code = text.toStdString();
    const qsizetype length = text.size();
    if (FMarket >= 1 && FMarket <= 3) {
        if (length == 3 || length == 6)
            Fdm9140->CodeCheck(FMarket, code, -1);
    } else if (FMarket == 4) {
        if (length == 8)
            Fdm9140->CodeCheck(FMarket, code, -1);
    } else if (FMarket == 5 || FMarket == 6) {
        Fdm9140->CodeCheck(code == "19USDSP" ? 5 : 6, code, -1);
    } else if (FMarket == 8) {
        Fdm9140->CodeCheck(8, code, -1);
    }
}

void TfrmControl::CodeBoxChange()
{
    if (!FChanged)
        return;
    SendToLogViewer("CODE CHANGE >> " + std::to_string(FMarket) + " " + cb_Code->text().toStdString());
    CheckCode();
}

void TfrmControl::CodeBoxEnter()
{
    if (FMarket >= 1 && FMarket <= 6)
        CheckCode();
}

void TfrmControl::CodeBoxAltButton()
{
    if (!Fdm9140)
        return;
    auto* dialog = new TfrmCodeSearch(Fdm9140, FMarket, this);
    dialog->move(cb_Code->mapToGlobal(QPoint(0, cb_Code->height() - 2)));
    const int result = ExecDialog(dialog);
    if (result == QDialog::Accepted)
        Fdm9140->CodeCheck(dialog->FMarket, dialog->FCode, -1);
    delete dialog;
}

void TfrmControl::ChangePeriod(int Period, int Step)
{
    // A period or step is one of the active chart: its own code goes with
    // it, never digits half typed into the box, which the change ends.
    EndTyping();
    if (Fdm9140)
        Fdm9140->CodeChange(2, FMarket, FSubCode, CodeName(), Step, Period, FShownCode);
}

void TfrmControl::SetPeriodStep(int iPeriod, int iStep)
{
    const int step = iPeriod == 5 || iPeriod == 6 ? iStep : Step();
    FControl01->SetPeriodStep(iPeriod, step);
    FControl02->SetPeriodStep(iPeriod, step);
}

void TfrmControl::SetMaxCount(int n)
{
    FControl01->edt_TotalCnt->setText(QString::number(n));
    FControl02->edt_TotalCnt->setText(QString::number(n));
}

void TfrmControl::SetViewCount(int n)
{
    FControl01->edt_ViewCnt->setText(QString::number(n));
    FControl02->edt_ViewCnt->setText(QString::number(n));
}
