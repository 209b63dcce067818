/*
 * Provides the Qt widgets the chart host builds its forms from: line-style and colour combos, a
 * button group in which at most one button stays down, a grid and a tree that select the clicked
 * item before their popup, dialog OK and cancel rows, and a fast text painter for cells. TCellText
 * lays out the figure characters, and each word that follows them, once per font. It checks that
 * the font places them by plain advances and that drawing the glyph runs gives the same pixels as
 * drawText; from then on it draws matching texts from the kept glyphs, and every other text goes
 * through drawText.
 */
#include "HostWidgets.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QBoxLayout>
#include <QColorDialog>
#include <QDialog>
#include <QGlyphRun>
#include <QImage>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "KitTypes.h"
#include "UKivChart.h"
#include "UKivChartUtil.h"

namespace {

// Draws the code's pen style across a 48x12 white picture; code 5 gets no line, so its picture
// stays blank.
QIcon LinePicture(int Code)
{
    QPixmap pm(48, 12);
    pm.fill(Qt::white);
    if (Code != 5) {
        QPainter p(&pm);
        p.setPen(QPen(Qt::black, 1, LineStyleToPenStyle(Code)));
        p.drawLine(2, 6, 45, 6);
    }
    return QIcon(pm);
}

// Draws the owner's cells through the grid's hook, the rest as usual.
class TOwnerDrawDelegate : public QStyledItemDelegate {
public:
    explicit TOwnerDrawDelegate(TKivStringGrid* Grid) : QStyledItemDelegate(Grid), FGrid(Grid) {}
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        if (FGrid->OnDrawCell) {
            // The hook's painter changes are undone before any fallback draws; a hook that returns
            // false leaves the cell to the default painting.
            Painter->save();
            const bool done = FGrid->OnDrawCell(*Painter, Option.rect, Index.row(), Index.column(),
                                                Option.state & QStyle::State_Selected);
            Painter->restore();
            if (done)
                return;
        }
        QStyledItemDelegate::paint(Painter, Option, Index);
    }

private:
    TKivStringGrid* FGrid;
};

struct NamedColor {
    const char* name;
    int color;   // 0x00BBGGRR
};
constexpr NamedColor kColors[] = {
    {"검정", 0x000000}, {"흰색", 0xFFFFFF}, {"빨강", 0x0000FF}, {"파랑", 0xFF0000}, {"초록", 0x008000},
    {"노랑", 0x00FFFF}, {"자주", 0x800080}, {"청록", 0x808000}, {"회색", 0x808080}, {"은색", 0xC0C0C0},
    {"주황", 0x00A5FF}, {"갈색", 0x000080}, {"남색", 0x800000}, {"연두", 0x00FF00}, {"하늘", 0xFFFF00},
    {"분홍", 0xFF00FF},
};

}  // namespace

TLineStyleCombo::TLineStyleCombo(QWidget* Parent) : QComboBox(Parent)
{
    setIconSize(QSize(48, 12));
    // The item data is the code and the index equals it, which SetStyle relies on.
    for (int code = 0; code <= 5; ++code)
        addItem(LinePicture(code), QString(), code);
}

void TLineStyleCombo::SetStyle(int Code)
{
    // A code outside 0..5 clears the selection instead of picking a wrong entry.
    setCurrentIndex(Code >= 0 && Code <= 5 ? Code : -1);
}

TColorCombo::TColorCombo(QWidget* Parent) : QComboBox(Parent)
{
    for (const NamedColor& c : kColors)
        addItem(Swatch(c.color), QString::fromUtf8(c.name), c.color);
}

QIcon TColorCombo::Swatch(int ChartColor)
{
    QPixmap pm(16, 12);
    // Only the low 24 bits are the colour, so any higher byte of the chart value is dropped before
    // conversion.
    pm.fill(kit::toQColor(static_cast<kit::Color>(ChartColor & 0xFFFFFF)));
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 15, 11);
    return QIcon(pm);
}

int TColorCombo::Color() const
{
    // No selection reads as 0.
    return currentIndex() < 0 ? 0 : currentData().toInt();
}

void TColorCombo::SetColor(int ChartColor)
{
    // Example: 0x01123456 becomes 0x123456; when no item holds it, one custom entry is appended
    // and chosen, and a later call with the same colour finds that entry instead of adding
    // another.
    ChartColor &= 0xFFFFFF;
    int index = findData(ChartColor);
    if (index < 0) {
        addItem(Swatch(ChartColor), QStringLiteral("사용자 정의"), ChartColor);
        index = count() - 1;
    }
    setCurrentIndex(index);
}

TStickyButtonGroup::TStickyButtonGroup(QObject* Parent) : QObject(Parent) {}

void TStickyButtonGroup::Add(QAbstractButton* Button)
{
    Button->setCheckable(true);
    FButtons.push_back(Button);
    connect(Button, &QAbstractButton::toggled, this, [this, Button](bool on) { Toggled(Button, on); });
    // A deleted button is removed from the list, so later loops do not reach a destroyed button.
    connect(Button, &QObject::destroyed, this, [this, Button] {
        std::erase(FButtons, Button);
    });
}

QAbstractButton* TStickyButtonGroup::Down() const
{
    for (QAbstractButton* b : FButtons)
        if (b->isChecked())
            return b;
    return nullptr;
}

void TStickyButtonGroup::ReleaseAll()
{
    // Each button that goes from down to up fires toggled, so OnChange hears once about every
    // button that was down.
    for (QAbstractButton* b : FButtons)
        b->setChecked(false);
}

void TStickyButtonGroup::Toggled(QAbstractButton* Button, bool Down)
{
    // Set while the other buttons are released: their own toggled signals arrive here and are
    // ignored, and OnChange is called for them explicitly instead.
    if (FBusy)
        return;
    if (Down) {
        FBusy = true;
        // Example: with A down, pressing B calls OnChange(A, false) and then OnChange(B, true);
        // releasing B alone calls only OnChange(B, false).
        for (QAbstractButton* b : FButtons)
            if (b != Button && b->isChecked()) {
                b->setChecked(false);
                if (OnChange)
                    OnChange(b, false);
            }
        FBusy = false;
    }
    if (OnChange)
        OnChange(Button, Down);
}

TKivStringGrid::TKivStringGrid(QWidget* Parent) : QTableWidget(Parent)
{
    // The delegate is parented to the grid, so it lives as long as the grid.
    setItemDelegate(new TOwnerDrawDelegate(this));
}

void TKivStringGrid::contextMenuEvent(QContextMenuEvent* Event)
{
    const QModelIndex index = indexAt(Event->pos());
    // Right-clicking a cell makes it current first, so the menu's actions see the clicked cell; a
    // click outside any cell keeps the old current cell.
    if (index.isValid())
        setCurrentCell(index.row(), index.column());
    if (PopupMenu)
        PopupMenu->popup(Event->globalPos());
}

namespace {

// The characters a figure of the price strip and the grids is written with.
constexpr std::u16string_view kFigureChars = u"0123456789,.+-%*:[]";
// Words kept per font (the titles of a strip are words too); a text with a
// further word is drawn by drawText.
constexpr std::size_t kWords = 64;

bool IsFigureChar(QChar Char)
{
    return kFigureChars.find(Char.unicode()) != std::u16string_view::npos;
}

// One line of Text as the text layout makes it.
struct TLaidOut {
    bool Valid = false;
    qreal Ascent = 0;
    qreal Height = 0;
    qreal Width = 0;
    QList<QGlyphRun> Runs;
};

TLaidOut LayOut(const QString& Text, const QFont& Font)
{
    QTextLayout layout(Text, Font);
    // No line width is set, so the single line holds the whole text without wrapping.
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    TLaidOut out;
    if (!line.isValid())
        return out;
    out.Valid = true;
    out.Ascent = line.ascent();
    out.Height = line.height();
    out.Width = line.naturalTextWidth();
    out.Runs = layout.glyphRuns();
    return out;
}

// The glyphs of Runs from the Skip-th glyph of the first run on, moved left
// by Shift.
QList<QGlyphRun> GlyphsAfter(const QList<QGlyphRun>& Runs, qsizetype Skip, qreal Shift)
{
    QList<QGlyphRun> out;
    for (qsizetype r = 0; r < Runs.size(); ++r) {
        const qsizetype from = r == 0 ? Skip : 0;
        const QList<quint32> glyphs = Runs[r].glyphIndexes();
        // A first run no longer than Skip contributes nothing; the remaining runs are taken whole.
        if (from >= glyphs.size())
            continue;
        QList<QPointF> positions = Runs[r].positions().mid(from);
        for (QPointF& at : positions)
            at.rx() -= Shift;
        QGlyphRun run;
        run.setRawFont(Runs[r].rawFont());
        run.setGlyphIndexes(glyphs.mid(from));
        run.setPositions(positions);
        out.append(run);
    }
    return out;
}

}  // namespace

// FFigures is made at construction with no word, for texts made only of figure characters.
TCellText::TCellText(const QFont& Font) : FFont(Font), FFigures(Make(QString())) {}

TCellText::TGlyphs TCellText::Make(const QString& Word) const
{
    TGlyphs g;
    // Every ordered pair of the figure characters, then the word, laid out
    // once: figure glyphs at the sums of the single advances say that the
    // font neither joins nor kerns them where this word follows.
    QString pairs;
    // The 19 figure characters give 361 ordered pairs, 722 characters, so every neighbour
    // combination appears once.
    pairs.reserve(static_cast<qsizetype>(2 * kFigureChars.size() * kFigureChars.size()));
    for (const char16_t a : kFigureChars)
        for (const char16_t b : kFigureChars) {
            pairs += QChar(a);
            pairs += QChar(b);
        }
    const TLaidOut line = LayOut(pairs + Word, FFont);
    if (!line.Valid || line.Runs.isEmpty())
        return g;
    const QList<quint32> glyphs = line.Runs.front().glyphIndexes();
    const QList<QPointF> positions = line.Runs.front().positions();
    // All pairs must land in the first run; with no word, that run must hold exactly the pairs and
    // be the only one.
    if (glyphs.size() < pairs.size() || (Word.isEmpty() && (glyphs.size() != pairs.size() || line.Runs.size() != 1)))
        return g;
    g.Raw = line.Runs.front().rawFont();
    const QList<QPointF> advances = g.Raw.advancesForGlyphIndexes(glyphs.first(pairs.size()));
    qreal x = 0;
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const char16_t c = pairs[i].unicode();
        // Glyph 0 means the font lacks the character; a character seen before with another glyph
        // or advance means its shaping depends on its neighbour.
        if (glyphs[i] == 0 || (g.Glyphs[c] != 0 && (g.Glyphs[c] != glyphs[i] || g.Advances[c] != advances[i].x())))
            return g;
        // Each glyph must sit at the running sum of the advances, on the first glyph's baseline;
        // any kerning or shift rejects the font here.
        if (positions[i].x() != x || positions[i].y() != positions.front().y())
            return g;
        g.Glyphs[c] = glyphs[i];
        g.Advances[c] = advances[i].x();
        x += advances[i].x();
    }
    g.Ascent = line.Ascent;
    g.Height = line.Height;
    if (!Word.isEmpty()) {
        // The word's glyphs are shifted left by the figures' total width so they start at 0, ready
        // to be placed after any figure prefix.
        g.Word = GlyphsAfter(line.Runs, pairs.size(), x);
        g.WordWidth = line.Width - x;
        // The word must stand the same after each figure character and alone.
        for (qsizetype lead = -1; lead < static_cast<qsizetype>(kFigureChars.size()); ++lead) {
            const QChar c = lead < 0 ? QChar() : QChar(kFigureChars[static_cast<std::size_t>(lead)]);
            const qreal advance = lead < 0 ? 0 : g.Advances[c.unicode()];
            // Lead -1 lays out the word alone; each other lead puts one figure character before
            // it, whose glyph must be the kept one at x 0, and whose advance must leave the word
            // with the same width and glyphs.
            const TLaidOut one = LayOut(lead < 0 ? Word : c + Word, FFont);
            if (!one.Valid || one.Runs.isEmpty() || one.Ascent != g.Ascent || one.Height != g.Height ||
                one.Width - advance != g.WordWidth)
                return g;
            if (lead >= 0 && (one.Runs.front().rawFont() != g.Raw || one.Runs.front().glyphIndexes().value(0) != g.Glyphs[c.unicode()] ||
                              one.Runs.front().positions().value(0).x() != 0))
                return g;
            if (GlyphsAfter(one.Runs, lead < 0 ? 0 : 1, advance) != g.Word)
                return g;
        }
    }
    // Every figure character and the word drawn both ways once.
    QString sample;
    qreal width = g.WordWidth;
    for (const char16_t f : kFigureChars) {
        sample += QChar(f);
        width += g.Advances[f];
    }
    sample += Word;
    // The cell leaves a margin around the text and each image one more pixel on every side, so the
    // centred drawing is compared in full.
    const QRect cell(1, 1, static_cast<int>(std::ceil(width)) + 4, static_cast<int>(std::ceil(g.Height)) + 2);
    QImage plain(cell.width() + 2, cell.height() + 2, QImage::Format_ARGB32_Premultiplied);
    QImage quick(plain.size(), plain.format());
    plain.fill(Qt::white);
    quick.fill(Qt::white);
    {
        QPainter p(&plain);
        p.setFont(FFont);
        p.setPen(Qt::black);
        p.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine, sample);
    }
    {
        QPainter p(&quick);
        p.setPen(Qt::black);
        // All 19 figure characters make up the figure part of the sample, followed by the word.
        DrawGlyphs(p, cell, sample, static_cast<qsizetype>(kFigureChars.size()), g);
    }
    // Quick is set only when both images match pixel for pixel.
    g.Quick = plain == quick;
    return g;
}

const TCellText::TGlyphs* TCellText::GlyphsFor(const QString& Text, qsizetype& Figure)
{
    Figure = 0;
    // Example: "120Vol" gives Figure 3 and the word "Vol"; "12.5%" is all figures and uses
    // FFigures.
    while (Figure < Text.size() && IsFigureChar(Text[Figure]))
        ++Figure;
    if (Figure == Text.size())
        return Figure > 0 && FFigures.Quick ? &FFigures : nullptr;
    const QStringView word = QStringView(Text).mid(Figure);
    for (const auto& [known, glyphs] : FWords)
        if (known == word)
            return glyphs.Quick ? &glyphs : nullptr;
    // A full cache, or a word holding a figure character, falls back to drawText; a word that is
    // measured is kept even when not quick, so it is never measured twice.
    if (FWords.size() == kWords || std::any_of(word.begin(), word.end(), IsFigureChar))
        return nullptr;
    FWords.emplace_back(word.toString(), Make(word.toString()));
    return FWords.back().second.Quick ? &FWords.back().second : nullptr;
}

bool TCellText::Quick(const QRect& Rect, const QString& Text)
{
    qsizetype figure = 0;
    const TGlyphs* g = GlyphsFor(Text, figure);
    // The line height must also fit the rectangle, the same test Draw makes.
    return g != nullptr && g->Height <= Rect.height();
}

void TCellText::Draw(QPainter& Painter, const QRect& Rect, const QString& Text)
{
    qsizetype figure = 0;
    const TGlyphs* g = GlyphsFor(Text, figure);
    // The quick path holds only under a plain translation; scaling or rotation would move the
    // pixels away from those the glyphs were checked against.
    if (g == nullptr || g->Height > Rect.height() || Painter.transform().type() > QTransform::TxTranslate) {
        Painter.setFont(FFont);
        Painter.drawText(Rect, Qt::AlignCenter | Qt::TextSingleLine, Text);
        return;
    }
    DrawGlyphs(Painter, Rect, Text, figure, *g);
}

void TCellText::DrawGlyphs(QPainter& Painter, const QRect& Rect, const QString& Text, qsizetype Figure,
                           const TGlyphs& G)
{
    qreal width = 0;
    for (qsizetype i = 0; i < Figure; ++i)
        width += G.Advances[Text[i].unicode()];
    if (Figure < Text.size())
        width += G.WordWidth;
    // The origin drawText centres the line at, its left end cut to the
    // 64ths of a pixel that glyph positions are kept in, toward zero as the
    // layout does; the glyphs follow it by their advances, the word after
    // the figure. A text wider than its cell is cut at the cell's edges, as
    // drawText cuts it.
    const qreal top = Rect.y() + (Rect.height() - G.Height) / 2;
    // Example: Rect x 10, width 50 and text width 33.3 give 18.35; 18.35 × 64 = 1174.4, cut to
    // 1174, so the line starts at 18.34375.
    QPointF at(std::trunc((Rect.x() + (Rect.width() - width) / 2) * 64) / 64, top + G.Ascent);
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(Figure);
    positions.reserve(Figure);
    for (qsizetype i = 0; i < Figure; ++i) {
        glyphs.append(G.Glyphs[Text[i].unicode()]);
        positions.append(at);
        at.rx() += G.Advances[Text[i].unicode()];
    }
    const bool wide = width > Rect.width();
    if (wide) {
        Painter.save();
        Painter.setClipRect(Rect, Qt::IntersectClip);
    }
    if (Figure > 0) {
        QGlyphRun run;
        run.setRawFont(G.Raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        // The figure glyph positions are already absolute, so the run is drawn at the origin.
        Painter.drawGlyphRun(QPointF(0, 0), run);
    }
    for (const QGlyphRun& run : G.Word)
        Painter.drawGlyphRun(QPointF(at.x(), top), run);
    if (wide)
        Painter.restore();
}

TKivTreeView::TKivTreeView(QWidget* Parent) : QTreeWidget(Parent) {}

void TKivTreeView::contextMenuEvent(QContextMenuEvent* Event)
{
    // Right-clicking an item makes it current before the popup; a click on empty space keeps the
    // current item.
    if (QTreeWidgetItem* item = itemAt(Event->pos()))
        setCurrentItem(item);
    if (PopupMenu)
        PopupMenu->popup(Event->globalPos());
}

void AddDialogButtons(QDialog* Dialog, QBoxLayout* Box, const QString& OkText, const char* OkName,
                      const char* CancelName, std::function<void()> Apply)
{
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(OkText, Dialog);
    ok->setObjectName(OkName);
    auto* cancel = new QPushButton(QStringLiteral("취소"), Dialog);
    cancel->setObjectName(CancelName);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    Box->addLayout(buttons);
    // Apply runs before accept, so the dialog is still open while values are taken; Apply is
    // copied into the lambda and may be empty.
    QObject::connect(ok, &QPushButton::clicked, Dialog, [Dialog, Apply] {
        if (Apply)
            Apply();
        Dialog->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
}

void ChooseDataViewColor(TKivChart* Chart, QWidget* Parent)
{
    if (Chart == nullptr)
        return;
    const QColor c = QColorDialog::getColor(kit::toQColor(Chart->ChartCursor().CrossHairColor()), Parent,
                                            QStringLiteral("수치조회선색상"));
    // Cancelling the colour dialog returns an invalid colour, which leaves the crosshair colour as
    // it was.
    if (c.isValid())
        Chart->ChartCursor().SetCrossHairColor(kit::fromQColor(c));
}
