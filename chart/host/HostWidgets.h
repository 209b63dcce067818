#pragma once
// Widgets shared by the host's panels and setup dialogs: the line-style
// picture combo (codes 0-5), the colour combo, groups of sticky buttons that
// may all be up, an owner-drawn grid base and a tree, both with a
// right-click menu that first selects what was clicked, and the drawing of
// a cell's figure centred without laying its text out each time.
#include <array>
#include <functional>
#include <vector>

#include <QComboBox>
#include <QFont>
#include <QObject>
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

// Colours as swatches with their names; a colour that is not listed is
// appended once as "사용자 정의".
class TColorCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TColorCombo(QWidget* Parent = nullptr);
    // The colour as 0xRRGGBB.
    int Color() const;
    void SetColor(int Rgb);
    static QIcon Swatch(int Rgb);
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
// colons of a time, the limit mark) without laying it out: the glyph and
// the advance of each of those characters are looked up once for the font,
// and the glyphs are placed at the sums of the advances. That is where the
// layout puts them as long as the font maps each of those characters to one
// glyph and moves no pair of them closer or further apart, which is checked
// once; a font that does either, a text with any other character, a text
// taller than its cell or a painter that scales or turns is drawn with
// drawText.
class TCellText {
public:
    explicit TCellText(const QFont& Font);
    const QFont& Font() const { return FFont; }
    void Draw(QPainter& Painter, const QRect& Rect, const QString& Text) const;
    // Whether Draw places Text's glyphs itself rather than through drawText.
    bool Quick(const QRect& Rect, const QString& Text) const;

private:
    // The width of Text from the advances; a negative value when a
    // character has no glyph of its own here.
    qreal Width(const QString& Text) const;

    QFont FFont;
    QRawFont FRaw;
    bool FQuick = false;
    qreal FAscent = 0;
    qreal FHeight = 0;
    // By character code below 128; glyph 0: not drawn here.
    std::array<quint32, 128> FGlyphs{};
    std::array<qreal, 128> FAdvances{};
};

class TKivTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TKivTreeView(QWidget* Parent = nullptr);
    QMenu* PopupMenu = nullptr;

protected:
    void contextMenuEvent(QContextMenuEvent* Event) override;
};

// The button row at the bottom of a dialog: OK (named OkName, captioned
// OkText) runs Apply and closes the dialog accepted; "취소" (named
// CancelName) closes it rejected.
void AddDialogButtons(QDialog* Dialog, QBoxLayout* Box, const QString& OkText, const char* OkName,
                      const char* CancelName, std::function<void()> Apply);
