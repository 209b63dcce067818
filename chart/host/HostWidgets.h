#pragma once
// Widgets shared by the host's panels and setup dialogs: the line-style
// picture combo (codes 0-5), the colour combo, groups of sticky buttons that
// may all be up, an owner-drawn grid base and a tree, both with a
// right-click menu that first selects what was clicked, and the drawing of
// a cell's figure centred without laying its text out each time, and views
// that do not search their rows by a typed letter.
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include <QComboBox>
#include <QFont>
#include <QObject>
#include <QGlyphRun>
#include <QRawFont>
#include <QTableWidget>
#include <QTreeWidget>

class QAbstractButton;
class QBoxLayout;
class QDialog;
class QMenu;
class QPainter;

// The six line styles by their codes: 0 solid, 1 dot, 2 dash, 3 dash-dot,
// 4 dash-dot-dot, 5 no line; each item shows its line.
class TLineStyleCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TLineStyleCombo(QWidget* Parent = nullptr);
    int Style() const { return currentIndex(); }
    // Codes outside 0-5 select nothing.
    void SetStyle(int Code);
};

// Chart colours, as the charts and their settings keep them: 0x00BBGGRR.
namespace chartcolor {
constexpr int Black = 0x000000, White = 0xFFFFFF, Red = 0x0000FF, Blue = 0xFF0000, Green = 0x008000,
              Aqua = 0xFFFF00, Purple = 0x800080;
}

// The colour list of every dialog of the host: chart colours (0x00BBGGRR,
// as settings and charts keep them) shown as swatches with their names; a
// colour that is not listed is appended once as "사용자 정의".
class TColorCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TColorCombo(QWidget* Parent = nullptr);
    // The chosen chart colour.
    int Color() const;
    void SetColor(int ChartColor);
    static QIcon Swatch(int ChartColor);
};

// Buttons of one group where at most one is down and, unlike an exclusive
// button group, a click on the down button releases it (all may be up).
class TStickyButtonGroup : public QObject {
    Q_OBJECT
public:
    explicit TStickyButtonGroup(QObject* Parent = nullptr);
    void Add(QAbstractButton* Button);
    // The button that is down; nullptr when all are up.
    QAbstractButton* Down() const;
    void ReleaseAll();
    std::function<void(QAbstractButton* Button, bool Down)> OnChange;

private:
    void Toggled(QAbstractButton* Button, bool Down);
    std::vector<QAbstractButton*> FButtons;
    bool FBusy = false;
};

// A grid whose cells the owner paints; a right click selects the cell
// under the mouse before the menu opens.
class TKivStringGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit TKivStringGrid(QWidget* Parent = nullptr);
    std::function<bool(QPainter& Painter, const QRect& Rect, int Row, int Col, bool Selected)> OnDrawCell;
    QMenu* PopupMenu = nullptr;

protected:
    void contextMenuEvent(QContextMenuEvent* Event) override;
};

// Draws a one-line text centred in a cell exactly as QPainter::drawText with
// Qt::AlignCenter | Qt::TextSingleLine and the painter's pen does, but a
// figure (digits, sign, separators, percent, decimal point, the brackets and
// colons of a time, the limit mark), alone or followed by a word ("백만"),
// without laying it out: the glyph and the advance of each of those
// characters, and the glyphs of each word met, are looked up once for the
// font, and the glyphs are placed at the sums of the advances. That is where
// the layout puts them as long as the font maps each of those characters to
// one glyph and moves no pair of them, nor a word after any of them, closer
// or further apart, and draws those glyphs as drawText draws them (a bold
// made up from a regular face does not), which is checked once per word; a
// font that fails, a text of another shape, a text taller than its cell or
// a painter that scales or turns is drawn with drawText.
class TCellText {
public:
    explicit TCellText(const QFont& Font);
    const QFont& Font() const { return FFont; }
    void Draw(QPainter& Painter, const QRect& Rect, const QString& Text);
    // Whether Draw places Text's glyphs itself rather than through drawText.
    bool Quick(const QRect& Rect, const QString& Text);

private:
    // The glyphs of the figure characters where a text has no word or one
    // given word after its figure, and the word's own glyph runs (positions
    // from the word's start, the line's top at 0).
    struct TGlyphs {
        bool Quick = false;
        QRawFont Raw;
        qreal Ascent = 0;
        qreal Height = 0;
        // By character code below 128; glyph 0: not a figure character.
        std::array<quint32, 128> Glyphs{};
        std::array<qreal, 128> Advances{};
        QList<QGlyphRun> Word;
        qreal WordWidth = 0;
    };
    // The glyphs for Text and the length of its figure; nullptr when Text is
    // not drawn here.
    const TGlyphs* GlyphsFor(const QString& Text, qsizetype& Figure);
    TGlyphs Make(const QString& Word) const;
    // Draws Text (its first Figure characters a figure) from G.
    static void DrawGlyphs(QPainter& Painter, const QRect& Rect, const QString& Text, qsizetype Figure,
                           const TGlyphs& G);

    QFont FFont;
    TGlyphs FFigures;
    // Words met after a figure, at most kWords of them.
    std::vector<std::pair<QString, TGlyphs>> FWords;
};

// A grid, list or tree whose current row changes only on the user's click
// or arrow keys: a letter typed on a cell that cannot be edited selects
// nothing (Qt would move to the next row whose text starts with it), while
// a key on an editable cell still starts editing it.
template <class TView>
class TNoKeySearch : public TView {
public:
    using TView::TView;
    void keyboardSearch(const QString&) override {}
};

class TKivTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TKivTreeView(QWidget* Parent = nullptr);
    QMenu* PopupMenu = nullptr;

protected:
    void contextMenuEvent(QContextMenuEvent* Event) override;
};

class TKivChart;

// "수치조회선색상": the colour dialog opened on the chart's data-view pen
// colour; a confirmed colour becomes that pen's.
void ChooseDataViewColor(TKivChart* Chart, QWidget* Parent);

// The button row at the bottom of a dialog: OK (named OkName, captioned
// OkText) runs Apply and closes the dialog accepted; "취소" (named
// CancelName) closes it rejected.
void AddDialogButtons(QDialog* Dialog, QBoxLayout* Box, const QString& OkText, const char* OkName,
                      const char* CancelName, std::function<void()> Apply);
