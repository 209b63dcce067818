#include "HostWidgets.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QBoxLayout>
#include <QDialog>
#include <QGlyphRun>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <cmath>

#include "UKivChartUtil.h"

namespace {

QColor ToQColor(int Rgb)
{
    return QColor((Rgb >> 16) & 0xFF, (Rgb >> 8) & 0xFF, Rgb & 0xFF);
}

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
    int rgb;
};
constexpr NamedColor kColors[] = {
    {"검정", 0x000000}, {"흰색", 0xFFFFFF}, {"빨강", 0xFF0000}, {"파랑", 0x0000FF}, {"초록", 0x008000},
    {"노랑", 0xFFFF00}, {"자주", 0x800080}, {"청록", 0x008080}, {"회색", 0x808080}, {"은색", 0xC0C0C0},
    {"주황", 0xFFA500}, {"갈색", 0x800000}, {"남색", 0x000080}, {"연두", 0x00FF00}, {"하늘", 0x00FFFF},
    {"분홍", 0xFF00FF},
};

}  // namespace

TLineStyleCombo::TLineStyleCombo(QWidget* Parent) : QComboBox(Parent)
{
    setIconSize(QSize(48, 12));
    for (int code = 0; code <= 5; ++code)
        addItem(LinePicture(code), QString(), code);
}

void TLineStyleCombo::SetStyle(int Code)
{
    setCurrentIndex(Code >= 0 && Code <= 5 ? Code : -1);
}

TColorCombo::TColorCombo(QWidget* Parent) : QComboBox(Parent)
{
    for (const NamedColor& c : kColors)
        addItem(Swatch(c.rgb), QString::fromUtf8(c.name), c.rgb);
}

QIcon TColorCombo::Swatch(int Rgb)
{
    QPixmap pm(16, 12);
    pm.fill(ToQColor(Rgb));
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 15, 11);
    return QIcon(pm);
}

int TColorCombo::Color() const
{
    return currentIndex() < 0 ? 0 : currentData().toInt();
}

void TColorCombo::SetColor(int Rgb)
{
    Rgb &= 0xFFFFFF;
    int index = findData(Rgb);
    if (index < 0) {
        addItem(Swatch(Rgb), QStringLiteral("사용자 정의"), Rgb);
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
    for (QAbstractButton* b : FButtons)
        b->setChecked(false);
}

void TStickyButtonGroup::Toggled(QAbstractButton* Button, bool Down)
{
    if (FBusy)
        return;
    if (Down) {
        FBusy = true;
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
    setItemDelegate(new TOwnerDrawDelegate(this));
}

void TKivStringGrid::contextMenuEvent(QContextMenuEvent* Event)
{
    const QModelIndex index = indexAt(Event->pos());
    if (index.isValid())
        setCurrentCell(index.row(), index.column());
    if (PopupMenu)
        PopupMenu->popup(Event->globalPos());
}

namespace {

// The characters a figure of the price strip and the grids is written with.
constexpr char16_t kFigureChars[] = u"0123456789,.+-%*:[]";

}  // namespace

TCellText::TCellText(const QFont& Font) : FFont(Font)
{
    // Every ordered pair of the characters, laid out once: one glyph run
    // whose glyphs stand at the sums of the single advances says that the
    // font neither joins nor kerns any of them.
    constexpr int count = static_cast<int>(std::size(kFigureChars)) - 1;
    QString pairs;
    pairs.reserve(2 * count * count);
    for (int a = 0; a < count; ++a)
        for (int b = 0; b < count; ++b) {
            pairs += QChar(kFigureChars[a]);
            pairs += QChar(kFigureChars[b]);
        }
    QTextLayout layout(pairs, FFont);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (!line.isValid() || runs.size() != 1)
        return;
    const QGlyphRun& run = runs.front();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    if (glyphs.size() != pairs.size() || positions.size() != pairs.size())
        return;
    FRaw = run.rawFont();
    const QList<QPointF> advances = FRaw.advancesForGlyphIndexes(glyphs);
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const char16_t c = pairs[i].unicode();
        if (glyphs[i] == 0 || (FGlyphs[c] != 0 && (FGlyphs[c] != glyphs[i] || FAdvances[c] != advances[i].x())))
            return;
        if (i + 1 < pairs.size() && positions[i + 1].x() - positions[i].x() != advances[i].x())
            return;
        if (positions[i].y() != positions.front().y())
            return;
        FGlyphs[c] = glyphs[i];
        FAdvances[c] = advances[i].x();
    }
    FAscent = line.ascent();
    FHeight = line.height();
    FQuick = true;
}

qreal TCellText::Width(const QString& Text) const
{
    qreal width = 0;
    for (const QChar ch : Text) {
        const char16_t c = ch.unicode();
        if (c >= FGlyphs.size() || FGlyphs[c] == 0)
            return -1;
        width += FAdvances[c];
    }
    return width;
}

bool TCellText::Quick(const QRect& Rect, const QString& Text) const
{
    return FQuick && !Text.isEmpty() && FHeight <= Rect.height() && Width(Text) >= 0;
}

void TCellText::Draw(QPainter& Painter, const QRect& Rect, const QString& Text) const
{
    if (!Quick(Rect, Text) || Painter.transform().type() > QTransform::TxTranslate) {
        Painter.setFont(FFont);
        Painter.drawText(Rect, Qt::AlignCenter | Qt::TextSingleLine, Text);
        return;
    }
    // The origin drawText centres the line at, its left end cut to the
    // 64ths of a pixel that glyph positions are kept in, toward zero as the
    // layout does; the glyphs follow it by their advances. A text wider than
    // its cell is cut at the cell's edges, as drawText cuts it.
    const qreal width = Width(Text);
    QPointF at(std::trunc((Rect.x() + (Rect.width() - width) / 2) * 64) / 64,
               Rect.y() + (Rect.height() - FHeight) / 2 + FAscent);
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(Text.size());
    positions.reserve(Text.size());
    for (const QChar ch : Text) {
        glyphs.append(FGlyphs[ch.unicode()]);
        positions.append(at);
        at.rx() += FAdvances[ch.unicode()];
    }
    QGlyphRun run;
    run.setRawFont(FRaw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    const bool wide = width > Rect.width();
    if (wide) {
        Painter.save();
        Painter.setClipRect(Rect, Qt::IntersectClip);
    }
    Painter.drawGlyphRun(QPointF(0, 0), run);
    if (wide)
        Painter.restore();
}

TKivTreeView::TKivTreeView(QWidget* Parent) : QTreeWidget(Parent) {}

void TKivTreeView::contextMenuEvent(QContextMenuEvent* Event)
{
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
    QObject::connect(ok, &QPushButton::clicked, Dialog, [Dialog, Apply] {
        if (Apply)
            Apply();
        Dialog->accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, Dialog, &QDialog::reject);
}
