#pragma once
// The code entry box: an edit in which the user types or picks a stock,
// sector or futures code, with three borderless popup lists that drop down
// under it: the history of codes used (a list file the box keeps), a master
// list read from a file, and a name search over all stocks. Choosing an
// entry puts its code into the box; the box's owner reacts to the text
// change.
//
// List files are 8-bit text (code page 949) of lines code + separator +
// name, the separator ";" or "="; every ";" reads as "=". History:
// "<Path>/<HistName>.HIS" (read and written), master: "<Path>/<MastName>.MST"
// (read only).

#include <QCollator>
#include <QFrame>
#include <QLineEdit>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QToolButton;
class QTreeWidget;
class TKivCodeEdit;

// The one comparison of Korean names: the sort of the name lists and the
// name search use it alike, so the search walks the order the sort made.
const QCollator& KoreanCollator();

enum TCodeListType { ctHistory, ctMaster };

// A list of code=name pairs shown in two columns under a title row. Row 0
// is the title row; entries are rows 1 to Count().
class TCodeEditPopup : public QFrame {
public:
    TCodeEditPopup(TKivCodeEdit* edit, bool nameFirst);

    int Count() const { return static_cast<int>(FEntries.size()); }
    // Entry i (from 1): (code, name).
    const std::pair<QString, QString>& Entry(int row) const { return FEntries.at(static_cast<std::size_t>(row - 1)); }
    // The selected row, 0 when none.
    int Selected() const;
    void Select(int row);
    QTreeWidget* List() const { return FList; }

    // The list afresh (a history or master file, or the text given).
    virtual void Load() {}
    // Loads; the first entry, when there is one, becomes the box's choice.
    void SetTopCode();
    // Placed under the box, loaded, shown and given the focus.
    virtual void Popup();
    // Hidden, the focus back in the box (after a choice or Escape).
    void Close();

protected:
    // Lines "code=name" (or "name=code" for the scan) into entries.
    void SetLines(const QStringList& lines);
    void ShowEntries();
    void Place();
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Text typed while the list has the focus goes to the box.
    bool eventFilter(QObject* watched, QEvent* event) override;

    TKivCodeEdit* FEdit;
    bool FNameFirst;
    std::vector<std::pair<QString, QString>> FEntries; // (code, name)
    QTreeWidget* FList;
};

// History popup.
class TfrmCodeEditHist : public TCodeEditPopup {
public:
    explicit TfrmCodeEditHist(TKivCodeEdit* edit);
    int MaxHist = 40;
    QCheckBox* cb_Delete;

    void Load() override;
    void AddHistory(const QString& sCode, const QString& sName);
    // A click on row (0: the title row).
    void ClickRow(int row);

private:
    void Save() const;
};

// Master popup.
class TfrmCodeEditMast : public TCodeEditPopup {
public:
    explicit TfrmCodeEditMast(TKivCodeEdit* edit);
    void Load() override;
    void ClickRow(int row);
};

// Name-search popup over lines name=code, sorted by name.
class TfrmCodeEditScan : public TCodeEditPopup {
public:
    explicit TfrmCodeEditScan(TKivCodeEdit* edit);
    // Shown without taking the focus from the box.
    void Popup() override;
    // Moves the selection forward to the first name that begins with, or
    // follows, the text typed.
    void Search(const QString& s);
    // Double click or Enter: the selected entry's code into the box.
    void TakeSelected();
    void MoveSelection(int delta);
};

class TKivCodeEdit : public QLineEdit {
public:
    explicit TKivCodeEdit(QWidget* parent = nullptr);
    ~TKivCodeEdit() override;

    bool ActiveScan = false;
    QString CodeName;
    QString MastName = QStringLiteral("CODE");
    QString ScanName = QStringLiteral("CODE");
    TCodeListType ListType = ctHistory;
    int ListWidth = 200;
    int ListHeight = 300;
    QString MastData;
    QString ScanData;
    QString TitleCode;
    QString TitleName;
    // Fired when the trimmed text reaches MaxLength.
    std::function<void(TKivCodeEdit* Sender, const QString& Value)> OnMaxEnd;
    // Fired when a popup entry is chosen.
    std::function<void(TKivCodeEdit* Sender, const QString& Code, const QString& Name)> OnSelectCode;
    std::function<void(TKivCodeEdit* Sender)> OnAltBtnClick;

    // 0: no limit.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int n);
    const QString& Path() const { return FPath; }
    void SetPath(const QString& path) { FPath = path; }
    const QString& HistName() const { return FHistName; }
    // Reloads the history when the name is not empty.
    void SetHistName(const QString& name);
    const QString& HistData() const { return FHistData; }
    void SetHistData(const QString& data) { FHistData = data; }
    int MaxHist() const { return FHist->MaxHist; }
    void SetMaxHist(int n) { FHist->MaxHist = n; }

    QString HistFile() const;
    QString MastFile() const;

    void ShowHistory();
    void ShowMaster();
    void ShowScan();
    // The alternate button is shown only when asked for.
    bool AltBtnVisible() const { return FAltBtnVisible; }
    void SetAltBtnVisible(bool visible);
    QToolButton* MainButton() const { return FMainBtn; }
    QToolButton* AltButton() const { return FAltBtn; }
    void AddHistory(const QString& sCode, const QString& sName) { FHist->AddHistory(sCode, sName); }
    void SetTopCode();
    // The buttons inside the box.
    void MainButtonClick();
    void AltButtonClick();

    TfrmCodeEditHist* HistPopup() const { return FHist; }
    TfrmCodeEditMast* MastPopup() const { return FMast; }
    TfrmCodeEditScan* ScanPopup() const { return FScan; }

    // A text written to the box as a choice of a popup: the text, then
    // OnSelectCode.
    void Choose(const QString& code, const QString& name);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void TextChanged();
    // The buttons at the right end of the box, the text kept clear of them.
    void PlaceButtons();

    int FMaxLength = 0;
    QString FPath;
    QString FHistName = QStringLiteral("CODE");
    QString FHistData;
    TfrmCodeEditHist* FHist;
    TfrmCodeEditMast* FMast;
    TfrmCodeEditScan* FScan;
    QToolButton* FMainBtn;
    QToolButton* FAltBtn;
    bool FAltBtnVisible = false;
};

// The lines of a list file, ";" read as "="; no lines when it is missing.
QStringList ReadCodeListFile(const QString& file);
