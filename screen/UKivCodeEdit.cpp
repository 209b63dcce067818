/*
 * Implements a code entry box with three popup lists: a history of chosen codes kept in a .HIS
 * file, a master list read from a .MST file or given text, and a name search list that follows
 * typed text. Each popup parses "code=name" lines into FEntries, shows them in a two-column tree,
 * and hands a chosen row back through TKivCodeEdit::Choose, which writes the text and then calls
 * OnSelectCode. The history and master popups take activation and focus while open and give both
 * back to the box on Close. The scan popup never takes either, so typing stays in the box, which,
 * with ActiveScan set, searches the list on each text change and moves its selection with the
 * arrow keys on release.
 */
#include "UKivCodeEdit.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/file.h"
#include "platform/fs.h"
#include "platform/text.h"

// Built once on first call and shared by every scan search; case-insensitive, so Latin letters in
// names match regardless of case.
const QCollator& KoreanCollator()
{
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Korean, QLocale::SouthKorea));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

// Returns the file's non-empty lines, read as CP949 and converted, with a trailing CR dropped and
// every ';' turned into '=' so both separators parse alike in SetLines; a file that cannot be
// opened gives an empty list, and so an empty popup.
QStringList ReadCodeListFile(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = in.readAll();
    const QString text =
        QString::fromStdString(platform::text::cp949ToUtf8(std::string_view(bytes.constData(), bytes.size())));
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        lines << line.replace(QLatin1Char(';'), QLatin1Char('='));
    }
    return lines;
}

// ------------------------------------------------------------------ popups

TCodeEditPopup::TCodeEditPopup(TKivCodeEdit* edit, bool nameFirst)
    : QFrame(edit, Qt::Tool | Qt::FramelessWindowHint), FEdit(edit), FNameFirst(nameFirst)
{
    setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);
    FList = new QTreeWidget(this);
    FList->setColumnCount(2);
    FList->setRootIsDecorated(false);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    FList->header()->setStretchLastSection(true);
    // The filter sends typed characters back to the box instead of letting the tree run its own
    // keyboard search (see eventFilter).
    FList->installEventFilter(this);
    layout->addWidget(FList);
}

// Rows are 1-based here and in Select and Entry; 0 means no current row.
int TCodeEditPopup::Selected() const
{
    const QTreeWidgetItem* item = FList->currentItem();
    return item ? FList->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) + 1 : 0;
}

void TCodeEditPopup::Select(int row)
{
    // Rows outside 1..Count() are ignored, so an empty list stays without a selection.
    if (row >= 1 && row <= Count())
        FList->setCurrentItem(FList->topLevelItem(row - 1));
}

void TCodeEditPopup::SetLines(const QStringList& lines)
{
    FEntries.clear();
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        // The text before the first '=' is the first field and the rest is the second; a line
        // without '=' gets an empty second field. With FNameFirst the first field is the name, so
        // "A=B" is stored as code B, name A; otherwise as code A, name B.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString first = eq < 0 ? line : line.left(eq);
        const QString second = eq < 0 ? QString() : line.mid(eq + 1);
        FEntries.emplace_back(FNameFirst ? second : first, FNameFirst ? first : second);
    }
    ShowEntries();
}

void TCodeEditPopup::ShowEntries()
{
    // Rebuilt from FEntries each time, so changes to FEntries show only after this is called.
    FList->clear();
    FList->setHeaderLabels(FNameFirst ? QStringList{FEdit->TitleName, FEdit->TitleCode}
                                      : QStringList{FEdit->TitleCode, FEdit->TitleName});
    QList<QTreeWidgetItem*> items;
    for (const auto& [code, name] : FEntries)
        items << new QTreeWidgetItem(FNameFirst ? QStringList{name, code} : QStringList{code, name});
    FList->addTopLevelItems(items);
}

void TCodeEditPopup::Place()
{
    setFont(FEdit->font());
    resize(FEdit->ListWidth, FEdit->ListHeight);
    // Opens just under the box, 2 pixels up and left of its lower left corner, sized by the box's
    // ListWidth and ListHeight.
    move(FEdit->mapToGlobal(QPoint(0, FEdit->height())) - QPoint(2, 2));
}

void TCodeEditPopup::SetTopCode()
{
    // Reloads first, so the entry taken is the first of the current source; with no entries
    // nothing is chosen.
    Load();
    if (Count() > 0)
        FEdit->Choose(Entry(1).first.trimmed(), Entry(1).second);
}

void TCodeEditPopup::Popup()
{
    Place();
    // Reloaded on every popup, so changes to the file or the data text since the last showing
    // appear.
    Load();
    show();
    activateWindow();
    FList->setFocus(Qt::PopupFocusReason);
}

void TCodeEditPopup::Close()
{
    hide();
    // Activation and focus go back to the box so typing continues there.
    FEdit->activateWindow();
    FEdit->setFocus(Qt::PopupFocusReason);
}

void TCodeEditPopup::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Close();
        return;
    }
    QFrame::keyPressEvent(event);
}

bool TCodeEditPopup::eventFilter(QObject* watched, QEvent* event)
{
    // The list would take a typed character as a search of its own; it
    // belongs to the box, which gets the focus back with it.
    if (watched == FList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Only printable text without Ctrl or Alt is redirected; arrows and Enter stay with the
        // list. The key is rebuilt and sent to the box after Close has given it the focus, and
        // returning true keeps the list from seeing it.
        if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            Close();
            QKeyEvent typed(QEvent::KeyPress, key->key(), key->modifiers(), text, key->isAutoRepeat(), key->count());
            QCoreApplication::sendEvent(FEdit, &typed);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TCodeEditPopup::changeEvent(QEvent* event)
{
    // A popup that loses the activation goes away; the scan popup is never
    // activated and stays while the box keeps the focus.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && !FNameFirst)
        hide();
    QFrame::changeEvent(event);
}

TfrmCodeEditHist::TfrmCodeEditHist(TKivCodeEdit* edit) : TCodeEditPopup(edit, false)
{
    // When checked, a click on a row deletes it instead of choosing it; Load unchecks it each
    // time.
    cb_Delete = new QCheckBox(QStringLiteral("삭제 (선택종목)"), this);
    layout()->addWidget(cb_Delete);
    connect(FList, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { ClickRow(FList->indexOfTopLevelItem(item) + 1); });
}

void TfrmCodeEditHist::Load()
{
    cb_Delete->setChecked(false);
    // Text from HistData() is used instead of the file when not empty; it is split on runs of CR
    // and LF so blank lines drop out.
    SetLines(FEdit->HistData().isEmpty() ? ReadCodeListFile(FEdit->HistFile())
                                         : FEdit->HistData().split(QRegularExpression(QStringLiteral("[\r\n]+"))));
}

void TfrmCodeEditHist::Save() const
{
    // A folder that cannot be written keeps no history (the old file stays);
    // nothing else fails.
    std::string bytes;
    // Written back in CP949 with CRLF endings, the form ReadCodeListFile reads.
    for (const auto& [code, name] : FEntries)
        bytes += platform::text::utf8ToCp949((code + QLatin1Char('=') + name).toStdString()) + "\r\n";
    platform::file::save(FEdit->HistFile().toStdString(), bytes);
}

void TfrmCodeEditHist::AddHistory(const QString& sCode, const QString& sName)
{
    // Only the code is trimmed, so the same code with another name counts as a different entry.
    const std::pair<QString, QString> entry(sCode.trimmed(), sName);
    // Already at the top: nothing moves and the file is not rewritten.
    if (!FEntries.empty() && FEntries.front() == entry)
        return;
    const auto later = std::find(FEntries.begin(), FEntries.end(), entry);
    if (later != FEntries.end())
        FEntries.erase(later);
    // A repeated entry is moved to the front rather than listed twice.
    FEntries.insert(FEntries.begin(), entry);
    // The title row counts as a row.
    if (MaxHist > 0 && Count() + 1 > MaxHist)
        FEntries.pop_back();
    // So with MaxHist 10, an add that makes Count() 10 drops the last entry and leaves 9; MaxHist
    // 0 or less sets no limit.
    ShowEntries();
    Save();
}

void TfrmCodeEditHist::ClickRow(int row)
{
    // A list of one row only closes, even when that row is clicked.
    if (row < 1 || row > Count() || Count() <= 1) {
        Close();
        return;
    }
    // Deleting saves at once and leaves the popup open for more deletions.
    if (cb_Delete->isChecked()) {
        FEntries.erase(FEntries.begin() + (row - 1));
        ShowEntries();
        Save();
        return;
    }
    // Copied, so the values outlive the erase below.
    const auto [code, name] = Entry(row);
    // Removing the row first lets AddHistory put it back at the top and save, even for row 1,
    // where it would otherwise return without change.
    FEntries.erase(FEntries.begin() + (row - 1));
    FEdit->Choose(code.trimmed(), name);
    AddHistory(code.trimmed(), name);
    Close();
}


TfrmCodeEditMast::TfrmCodeEditMast(TKivCodeEdit* edit) : TCodeEditPopup(edit, false)
{
    connect(FList, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { ClickRow(FList->indexOfTopLevelItem(item) + 1); });
}

void TfrmCodeEditMast::Load()
{
    // Same source rule as the history: MastData, when set, is used instead of the .MST file.
    SetLines(FEdit->MastData.isEmpty() ? ReadCodeListFile(FEdit->MastFile())
                                       : FEdit->MastData.split(QRegularExpression(QStringLiteral("[\r\n]+"))));
}

void TfrmCodeEditMast::ClickRow(int row)
{
    // Any click closes the list; only a row in range is chosen.
    if (row >= 1 && row <= Count())
        FEdit->Choose(Entry(row).first.trimmed(), Entry(row).second);
    Close();
}


TfrmCodeEditScan::TfrmCodeEditScan(TKivCodeEdit* edit) : TCodeEditPopup(edit, true)
{
    // The box keeps the focus while the user types: the list is a window
    // that is never activated and never takes the focus, even when clicked.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    FList->setFocusPolicy(Qt::NoFocus);
    // Only a double click chooses; a single click just selects the row, which Enter in the box can
    // then take.
    connect(FList, &QTreeWidget::itemDoubleClicked, this, [this] { TakeSelected(); });
}

void TfrmCodeEditScan::Popup()
{
    Place();
    // Loaded from ScanData only, never a file, and read name first, as "name=code" lines.
    SetLines(FEdit->ScanData.split(QRegularExpression(QStringLiteral("[\r\n]+"))));
    // Shown without activation or focus, unlike the base Popup, so the box keeps the typing.
    show();
}

void TfrmCodeEditScan::Search(const QString& s)
{
    const QCollator& collator = KoreanCollator();
    // Incremental match on a list sorted by name: for each typed character i, position moves past
    // entries whose character i sorts below it or that are too short, and never moves back.
    // Example: names "가", "가나다", "나" and typed "가나": at i 0 row 1 is selected; at i 1 "가" is too
    // short and "가나다" matches, so row 2. Passing the end stops the search and keeps the last
    // selection.
    int position = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QString typed(s.at(i));
        while (position < Count()) {
            const QString& name = FEntries[static_cast<std::size_t>(position)].second;
            const bool lower = name.isEmpty() || name.size() <= i || collator.compare(QString(name.at(i)), typed) < 0;
            if (!lower)
                break;
            ++position;
        }
        if (position >= Count())
            return;
        Select(position + 1);
    }
}

void TfrmCodeEditScan::TakeSelected()
{
    const int row = Selected();
    if (row >= 1)
        FEdit->Choose(Entry(row).first.trimmed(), Entry(row).second);
    Close();
}

void TfrmCodeEditScan::MoveSelection(int delta)
{
    const int row = Selected();
    // Clamped to 1..Count(), so from no selection (0) both Up and Down pick row 1; with an empty
    // list Select ignores it.
    Select(std::clamp(row + delta, 1, std::max(1, Count())));
}

// ------------------------------------------------------------------ the box

TKivCodeEdit::TKivCodeEdit(QWidget* parent) : QLineEdit(parent)
{
    // History and master files are looked up in the program's folder.
    FPath = QString::fromStdString(platform::fs::exeDir().string());
    FHist = new TfrmCodeEditHist(this);
    FMast = new TfrmCodeEditMast(this);
    FScan = new TfrmCodeEditScan(this);
    // The two buttons at the right end of the box: the main one drops the
    // list down, the alternate one (shown when asked for) opens the search.
    const auto button = [this](const QString& tip) {
        auto* b = new QToolButton(this);
        // The buttons never take the focus, so clicking them leaves it in the box.
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::ArrowCursor);
        b->setToolTip(tip);
        return b;
    };
    FMainBtn = button(QStringLiteral("목록"));
    FMainBtn->setArrowType(Qt::DownArrow);
    FAltBtn = button(QStringLiteral("종목검색"));
    FAltBtn->setText(QStringLiteral("…"));
    // Hidden until SetAltBtnVisible(true).
    FAltBtn->hide();
    connect(FMainBtn, &QToolButton::clicked, this, [this] { MainButtonClick(); });
    connect(FAltBtn, &QToolButton::clicked, this, [this] { AltButtonClick(); });
    connect(this, &QLineEdit::textChanged, this, [this] { TextChanged(); });
    PlaceButtons();
}

TKivCodeEdit::~TKivCodeEdit() = default;

void TKivCodeEdit::SetMaxLength(int n)
{
    // A negative value is taken as 0, meaning no limit: the box gets QLineEdit's default maximum
    // of 32767, and TextChanged never reports a full code.
    FMaxLength = std::max(0, n);
    setMaxLength(FMaxLength > 0 ? FMaxLength : 32767);
}

void TKivCodeEdit::SetAltBtnVisible(bool visible)
{
    FAltBtnVisible = visible;
    FAltBtn->setVisible(visible);
    PlaceButtons();
}

void TKivCodeEdit::PlaceButtons()
{
    const int frame = 2;
    // Buttons are squares as tall as the box less its frame, at least 10 pixels, placed from the
    // right edge leftward, main button first; hidden ones take no room. Example: a box 100 by 24
    // gives size 20, main at x 78, alternate at 58, and a right text margin of 40 so text never
    // runs under them.
    const int size = std::max(height() - 2 * frame, 10);
    int right = width() - frame;
    for (QToolButton* b : {FMainBtn, FAltBtn}) {
        if (b->isHidden())
            continue;
        right -= size;
        b->setGeometry(right, frame, size, size);
    }
    setTextMargins(0, 0, width() - frame - right, 0);
}

void TKivCodeEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // Button geometry depends on the box's size, so it is redone on every resize.
    PlaceButtons();
}

void TKivCodeEdit::SetHistName(const QString& name)
{
    FHistName = name;
    // Loading right away lets AddHistory work on the saved entries even before the list is first
    // opened.
    if (!name.isEmpty())
        FHist->Load();
}

QString TKivCodeEdit::HistFile() const
{
    // The name plus ".HIS" in the program folder; MastFile does the same with MastName and ".MST".
    return QString::fromStdString(platform::fs::resolve(FPath.toStdString(), (FHistName + ".HIS").toStdString()));
}

QString TKivCodeEdit::MastFile() const
{
    return QString::fromStdString(platform::fs::resolve(FPath.toStdString(), (MastName + ".MST").toStdString()));
}

void TKivCodeEdit::ShowHistory() { FHist->Popup(); }
void TKivCodeEdit::ShowMaster() { FMast->Popup(); }
void TKivCodeEdit::ShowScan() { FScan->Popup(); }

void TKivCodeEdit::SetTopCode()
{
    // ctHistory picks the history; any other ListType picks the master list.
    if (ListType == ctHistory)
        FHist->SetTopCode();
    else
        FMast->SetTopCode();
}

void TKivCodeEdit::MainButtonClick()
{
    if (ListType == ctHistory)
        ShowHistory();
    else
        ShowMaster();
}

void TKivCodeEdit::AltButtonClick()
{
    if (OnAltBtnClick)
        OnAltBtnClick(this);
}

void TKivCodeEdit::Choose(const QString& code, const QString& name)
{
    // setText fires textChanged first, so TextChanged, and possibly OnMaxEnd, runs before
    // OnSelectCode.
    setText(code);
    if (OnSelectCode)
        OnSelectCode(this, code, name);
}

void TKivCodeEdit::TextChanged()
{
    const QString value = text().trimmed();
    // The name search starts only for text whose first character is not a digit; codes typed as
    // digits skip it.
    if (ActiveScan && !value.isEmpty() && !value.at(0).isDigit()) {
        if (!FScan->isVisible())
            ShowScan();
        FScan->Search(value);
    }
    // Reaching exactly the maximum length ends the entry: the name list goes, the text is selected
    // so the next key replaces it, and OnMaxEnd gets the trimmed text. A box that takes no focus
    // is not selected.
    if (FMaxLength != 0 && value.size() == FMaxLength) {
        FScan->hide();
        if (focusPolicy() != Qt::NoFocus)
            selectAll();
        if (OnMaxEnd)
            OnMaxEnd(this, value);
    }
}

void TKivCodeEdit::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the name list the box is typing into.
    if (event->key() == Qt::Key_Escape && FScan->isVisible()) {
        FScan->hide();
        event->accept();
        return;
    }
    // The arrow keys move the scan selection (on release) and not the cursor.
    if (ActiveScan && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TKivCodeEdit::focusOutEvent(QFocusEvent* event)
{
    // The name list belongs to the typing in the box; it floats above
    // every window, so it goes when the box loses the focus.
    FScan->hide();
    QLineEdit::focusOutEvent(event);
}

void TKivCodeEdit::keyReleaseEvent(QKeyEvent* event)
{
    if (ActiveScan) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter takes the selected name only while the list is shown, and still goes on to
            // QLineEdit.
            if (FScan->isVisible())
                FScan->TakeSelected();
            break;
        case Qt::Key_Up:
            // Handled on release, paired with the press swallowed in keyPressEvent, so the cursor
            // in the box does not move.
            FScan->MoveSelection(-1);
            event->accept();
            return;
        case Qt::Key_Down:
            FScan->MoveSelection(1);
            event->accept();
            return;
        default:
            break;
        }
    }
    QLineEdit::keyReleaseEvent(event);
}
