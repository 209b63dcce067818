/*
 * Makes the quick strategy buttons and carries out their clicks on the active chart. Initialize
 * runs once, after SetToolBar and SetChart: it draws every carried picture, then adds the special
 * buttons, the catalogue's chart indicators and its signals in that order, skipping any without a
 * picture. Each click goes to ModeButtonClick or StrategyButtonClick, which act on FChart.
 * ChangeChart clears every button and then shows what the new chart holds. SaveXml and LoadXml
 * keep only which buttons are hidden.
 */
#include "UToolBarMgr.h"

#include <QBoxLayout>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QToolButton>
#include <QWidget>

#include <functional>

#include "UChartFormMgr.h"
#include "UKivChart.h"
#include "UKivChartItem.h"
#include "UKivChartSetup.h"
#include "UKivChartUtil.h"
#include "UKivXmlUtil.h"
#include "UMain.h"
#include "USetupBaseLine.h"

namespace {

// The special buttons made before the catalogue's: name and mode count.
struct SpecialButton {
    const char* name;
    int modes;
};
// A mode count of 0 makes a checkable on/off button that needs the picture NAME; any other count
// needs NAME0 and steps through modes.
constexpr SpecialButton kSpecial[] = {
    {"박스", 3}, {"상하", 0}, {"번개", 1}, {"쌍번개", 1}, {"오바디", 0},
};

// The pictures the library carries, by name: a strategy with modes has
// NAME0 (no mode on) to NAMEn, one without modes the single picture NAME
// (Last -1). Each shows a caption of one or two short lines that stays
// legible on a 20 x 20 picture; the button's hint gives the full name.
struct PictureName {
    const char* Name;
    int Last;
    const char* Caption;
};
// Names must equal NormalName's output: the setup strategy "일중 순매매" finds "일중순매매" here. A Last of
// k yields NAMEk pictures 0..k, so "EPS" (2) gives EPS0, EPS1 and EPS2.
constexpr PictureName kPictures[] = {
    {"3중2필", 3, "3중\n2필"}, {"EPS", 2, "EPS"}, {"FORECASTING", 2, "FC"}, {"GLOBAL30", 3, "G30"},
    {"GLOBALONE", 3, "G1"}, {"GLOBALTWO", 3, "G2"}, {"LEVELONE", 3, "L1"}, {"공격3중2필", 3, "공격\n3중"},
    {"공격형레인보우", 3, "공격\n레인"}, {"기간수익률", 3, "기간\n수익"}, {"더블차트", 3, "더블\n차트"},
    {"딱1", 3, "딱1"}, {"레인", 2, "레인"}, {"레인오버", 2, "레인\n오버"}, {"롱숏차트", 5, "롱숏\n차트"},
    {"박스", 3, "박스"}, {"밤야", 2, "밤야"}, {"배기", 3, "배기"}, {"번개", 0, "번개"}, {"시가", 2, "시가"},
    {"신호등", 2, "신호\n등"}, {"쌍번개", 0, "쌍\n번개"}, {"안전형레인보우", 4, "안전\n레인"}, {"오강제", 2, "오강\n제"},
    {"오북", 3, "오북"}, {"파워60", 2, "파워\n60"}, {"해선분봉추세", 2, "해선\n분봉"},
    {"20TT", -1, "20\nTT"}, {"3크라운", -1, "3크\n라운"}, {"5TT", -1, "5TT"}, {"BASICONE", -1, "B1"},
    {"CROSS", -1, "CRS"}, {"DT", -1, "DT"}, {"HIGHLOW", -1, "H/L"}, {"LEVELTWO", -1, "L2"},
    {"OPTIONBAND", -1, "OB"}, {"PRICE", -1, "PRC"}, {"경보", -1, "경보"}, {"공격형꿀벌", -1, "공격\n꿀벌"},
    {"과열구간", -1, "과열\n구간"}, {"기준선", -1, "기준\n선"}, {"녹색꿀벌", -1, "녹색\n꿀벌"},
    {"녹색캔들", -1, "녹색\n캔들"}, {"다이버", -1, "다이\n버"}, {"대자", -1, "대자"}, {"대천정", -1, "대천\n정"},
    {"데이매도", -1, "데이\n매도"}, {"데이트레이드", -1, "데이\n트레"}, {"동방향", -1, "동방\n향"},
    {"동캔들", -1, "동캔\n들"}, {"듀얼차트", -1, "듀얼\n차트"}, {"레인단타", -1, "레인\n단타"},
    {"레인차트", -1, "레인\n차트"}, {"물결", -1, "물결"}, {"배열매매", -1, "배열\n매매"}, {"빅", -1, "빅"},
    {"삼박자", -1, "삼박\n자"}, {"상하", -1, "상하"}, {"색깔매매", -1, "색깔\n매매"}, {"색깔매매1", -1, "색깔\n1"},
    {"색깔매매2", -1, "색깔\n2"}, {"선물삼색", -1, "선물\n삼색"}, {"슈퍼사이클", -1, "슈퍼\n사이"},
    {"시5", -1, "시5"}, {"시가매매", -1, "시가\n매매"}, {"시오", -1, "시오"}, {"안정형꿀벌", -1, "안정\n꿀벌"},
    {"오바디", -1, "오바\n디"}, {"오상하", -1, "오상\n하"}, {"온리1", -1, "온리\n1"}, {"올킬", -1, "올킬"},
    {"원웨이", -1, "원웨\n이"}, {"월시가", -1, "월시\n가"}, {"월일동", -1, "월일\n동"}, {"육각형", -1, "육각\n형"},
    {"육이오", -1, "625"}, {"육이오1", -1, "625\n1"}, {"육이오2", -1, "625\n2"},
    {"일중KOSPI순매매", -1, "일중\nKP"}, {"일중순매매", -1, "일중\n순매"}, {"장단기수급", -1, "장단\n수급"},
    {"정렬", -1, "정렬"}, {"종목분석", -1, "종목\n분석"}, {"종합분석", -1, "종합\n분석"},
    {"주식비율", -1, "주식\n비율"}, {"중방", -1, "중방"}, {"추세이탈(손등형)", -1, "추세\n이탈"},
    {"추세전환", -1, "추세\n전환"}, {"캔", -1, "캔"}, {"탑다운", -1, "탑다\n운"}, {"탑캔들", -1, "탑캔\n들"},
    {"포캐스팅", -1, "포캐\n스팅"}, {"합격불합격", -1, "합격\n불합"}, {"해선시가매매", -1, "해선\n시가"},
    {"해선원웨이", -1, "해선\n원웨"}, {"해선육이오", -1, "해\n625"}, {"해선육이오1", -1, "해1\n625"},
    {"해선육이오2", -1, "해2\n625"}, {"현재가", -1, "현재\n가"},
};

// Tiles: a plain button's, a mode button's with no mode on, and one colour
// per mode that is on.
const QColor kPlainTile(30, 110, 130);
const QColor kOffTile(95, 95, 95);
// Draw indexes these by (Mode - 1) % 5, so mode 6 wraps back to the first colour.
const QColor kModeTiles[] = {QColor(30, 110, 130), QColor(190, 100, 20), QColor(120, 60, 150),
                             QColor(40, 125, 55), QColor(160, 45, 45)};

std::string Trim(const std::string& s)
{
    return QString::fromStdString(s).trimmed().toStdString();
}

}  // namespace

// ---- pictures ----------------------------------------------------------------------

std::string TStrategyPictures::NormalName(const std::string& Strategy)
{
    // Only letters that have a case change, so Hangul stays as it is: "Global 30" becomes
    // "GLOBAL30".
    QString s = QString::fromStdString(Strategy).toUpper();
    s.remove(' ');
    return s.toStdString();
}

QFont TStrategyPictures::CaptionFont(const QString& Caption)
{
    const QStringList lines = Caption.split('\n');
    QFont f(QStringLiteral("NanumGothic"));
    f.setBold(true);
    // As large as the lines allow: two lines share the picture's height.
    for (int size = lines.size() > 1 ? 10 : 12; size >= kCaptionMinPixels; --size) {
        f.setPixelSize(size);
        const QFontMetrics fm(f);
        // Two lines may use 22 pixels of height, since each line break allows 2 pixels of overlap;
        // each line must also stay within 19 pixels of width.
        bool fits = fm.height() * lines.size() <= kPictureSize + 2 * (lines.size() - 1);
        for (const QString& line : lines)
            fits = fits && fm.horizontalAdvance(line) <= kPictureSize - 1;
        if (fits)
            break;
    }
    return f;
}

QPixmap TStrategyPictures::Draw(const QString& Caption, int Mode)
{
    QPixmap pm(kPictureSize, kPictureSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor tile = Mode < 0 ? kPlainTile : Mode == 0 ? kOffTile : kModeTiles[(Mode - 1) % 5];
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    // The half-pixel offset and one-pixel shrink keep the antialiased edge inside the 20 x 20
    // pixmap.
    p.drawRoundedRect(QRectF(0.5, 0.5, kPictureSize - 1, kPictureSize - 1), 3, 3);
    const QStringList lines = Caption.split('\n');
    p.setFont(CaptionFont(Caption));
    p.setPen(Qt::white);
    // Two lines get 10-pixel rows, and the text is centred in each row; a line whose font is
    // taller than its row may spill over it.
    const int rowHeight = kPictureSize / static_cast<int>(lines.size());
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QRect(0, i * rowHeight, kPictureSize, rowHeight), Qt::AlignCenter, lines[i]);
    return pm;
}

void TStrategyPictures::Build()
{
    // Build starts from an empty map, so calling it again redraws every picture rather than adding
    // to the old set.
    FList.clear();
    for (const PictureName& n : kPictures) {
        const QString caption = QString::fromUtf8(n.Caption);
        if (n.Last < 0)
            FList[n.Name] = Draw(caption, -1);
        for (int k = 0; k <= n.Last; ++k)
            FList[n.Name + std::to_string(k)] = Draw(caption, k);
    }
}

QString TStrategyPictures::Caption(const std::string& Name)
{
    // Matches the catalogue name exactly, without NormalName, by a linear scan.
    for (const PictureName& n : kPictures)
        if (Name == n.Name)
            return QString::fromUtf8(n.Caption);
    return {};
}

QPixmap TStrategyPictures::Picture(const std::string& Name) const
{
    const auto it = FList.find(Name);
    // A missing name gives a null QPixmap, not an error.
    return it == FList.end() ? QPixmap() : it->second;
}

std::vector<std::string> TStrategyPictures::Names() const
{
    std::vector<std::string> names;
    // Comes from the std::map, so the names are in sorted order and include each mode-numbered
    // NAMEk.
    for (const auto& [name, picture] : FList)
        names.push_back(name);
    return names;
}

// ---- one button --------------------------------------------------------------------------

TToolBarItem::TToolBarItem(TToolBarMgr* Owner, int Index, TChartType ChartType, int ModeCnt,
                           const std::string& Strategy)
    : FChartType(ChartType), FModeCnt(ModeCnt), FStrategy(Strategy), FToolBarMgr(Owner)
{
    FBtn = new QToolButton(Owner->ToolBar());
    FBtn->setObjectName(QString::fromStdString("btn_" + Strategy));
    FBtn->setFixedSize(22, 22);
    FBtn->setCursor(Qt::PointingHandCursor);
    FBtn->setFocusPolicy(Qt::NoFocus);
    FBtn->setToolTip(QString::fromStdString(Strategy));
    FBtn->setIconSize(QSize(20, 20));
    // Index is the manager's Count() before this item is added, so Tag matches the item's position
    // in FItems.
    FBtn->setProperty("Tag", Index);
    FBtn->setStyleSheet(QStringLiteral("QToolButton{background:rgb(67,67,67);border:1px solid black;}"
                                       "QToolButton:hover{border:1px solid #a0a0a0;}"
                                       "QToolButton:checked{background:rgb(20,20,20);border:1px solid #ffd040;}"));
    // The toolbar's layout is expected to end with a stretch; when the toolbar has no box layout,
    // the button is left out of any layout.
    if (auto* box = Owner->ToolBar() ? qobject_cast<QBoxLayout*>(Owner->ToolBar()->layout()) : nullptr)
        box->insertWidget(box->count() - 1, FBtn);   // before the closing stretch
}

TToolBarItem::~TToolBarItem()
{
    delete FBtn;
}

bool TToolBarItem::Visible() const
{
    // isHidden reads the button's own flag, so a button still counts as visible while the whole
    // toolbar is hidden.
    return FBtn != nullptr && !FBtn->isHidden();
}

void TToolBarItem::SetVisible(bool Value)
{
    if (FBtn)
        FBtn->setVisible(Value);
}

void TToolBarItem::SetPicture(int Index)
{
    // An index outside FImages is ignored and the previous picture stays.
    if (Index < 0 || Index >= static_cast<int>(FImages.size()))
        return;
    FPicture = Index;
    FBtn->setIcon(FImages[static_cast<std::size_t>(Index)]);
}

std::string TToolBarItem::XmlName() const
{
    return ChartTypeToStr(FChartType) + FStrategy;
}

// ---- the manager --------------------------------------------------------------------------

TToolBarMgr::TToolBarMgr(QWidget* Owner) : FOwner(Owner) {}

TToolBarMgr::~TToolBarMgr() = default;

TKivChart* TToolBarMgr::Chart() const
{
    return FChart;
}

void TToolBarMgr::SetChart(TKivChart* Value)
{
    FChart = Value;
}

TToolBarItem* TToolBarMgr::Items(int i) const
{
    // An index out of range gives nullptr instead of failing.
    return i >= 0 && i < Count() ? FItems[static_cast<std::size_t>(i)].get() : nullptr;
}

TToolBarItem* TToolBarMgr::Find(TChartType ChartType, const std::string& Strategy) const
{
    // Returns the first match, so when a name occurs twice the later item is never found here.
    for (const auto& item : FItems)
        if (item->FChartType == ChartType && item->FStrategy == Strategy)
            return item.get();
    return nullptr;
}

void TToolBarMgr::Initialize()
{
    // With no chart or no setup, Initialize does nothing and can be called again later; once it
    // has run, later calls return at once.
    if (FChart == nullptr || FChart->Setup() == nullptr || FInitialized)
        return;
    FInitialized = true;
    FPictures.Build();
    // A snapshot of every picture name taken at initialization.
    FBmpList = FPictures.Names();
    for (const SpecialButton& s : kSpecial)
        AddItem(ctChart, s.modes, s.name);
    for (const TSetupChartItem* e : FChart->Setup()->ChartSetup())
        if (e)
            AddItem(ctChart, e->ModeCount(), Trim(e->Strategy));
    for (const TSetupChartItem* e : FChart->Setup()->SignalSetup())
        if (e)
            AddItem(ctSignal, e->ModeCount(), Trim(e->Strategy));
}

TToolBarItem* TToolBarMgr::AddItem(TChartType ChartType, int iModeCnt, const std::string& sStrategy)
{
    const std::string name = TStrategyPictures::NormalName(sStrategy);
    if (iModeCnt != 0) {
        // A mode button is made only when its "no mode on" picture exists.
        if (!FPictures.Exists(name + "0"))
            return nullptr;
        auto item = std::make_unique<TToolBarItem>(this, Count(), ChartType, iModeCnt, sStrategy);
        TToolBarItem* it = item.get();
        FItems.push_back(std::move(item));
        it->Glyph = FPictures.Picture(name + "0");
        // Tries pictures 0 to ModeCnt + 1 and stops at the first gap: 박스 with 3 modes tries
        // 박스0..박스4 and gets four images, since only 박스0..박스3 are carried.
        for (int i = 0; i <= iModeCnt + 1; ++i) {
            if (!FPictures.Exists(name + std::to_string(i)))
                break;
            it->FImages.emplace_back(FPictures.Picture(name + std::to_string(i)));
        }
        it->SetPicture(0);
        // The connection uses the button as its context, so it ends when the item deletes its
        // button.
        QObject::connect(it->FBtn, &QToolButton::clicked, it->FBtn, [this, it] { ModeButtonClick(it); });
        return it;
    }
    if (!FPictures.Exists(name))
        return nullptr;
    auto item = std::make_unique<TToolBarItem>(this, Count(), ChartType, 0, sStrategy);
    TToolBarItem* it = item.get();
    FItems.push_back(std::move(item));
    it->Glyph = FPictures.Picture(name);
    it->FBtn->setIcon(QIcon(it->Glyph));
    // Every on/off button is a group of its own: any number may be down.
    it->FBtn->setCheckable(true);
    // FOrder starts at 1 and grows with each on/off button, so no two share a GroupIndex.
    it->FBtn->setProperty("GroupIndex", FOrder++);
    QObject::connect(it->FBtn, &QToolButton::clicked, it->FBtn, [this, it] { StrategyButtonClick(it); });
    return it;
}

void TToolBarMgr::ModeButtonClick(TToolBarItem* Item)
{
    if (Item == nullptr || FChart == nullptr)
        return;
    const std::string& s = Item->FStrategy;
    if (s == "번개" || s == "쌍번개") {
        // These two only change the active cell's code through the main form's chart manager, and
        // only after SetfrmMain; their picture never changes.
        if (FfrmMain)
            FfrmMain->ChartMgr().ChangeCode(2, 6, s == "번개" ? 90 : 30);
        return;
    }
    if (s == "박스") {
        // The box button drives the moving average: the mode AutoStrategy returns is used directly
        // as the picture index, as ChangeChart does.
        const int m = FChart->AutoStrategy(ctChart, "MA", false);
        Item->SetPicture(m);
        return;
    }
    const int m = FChart->AutoStrategy(Item->FChartType, s, true);
    // Picture 0 means no mode is on, so mode m shows picture m + 1; a result of -1 shows picture
    // 0.
    Item->SetPicture(m + 1);
}

void TToolBarMgr::StrategyButtonClick(TToolBarItem* Item)
{
    if (Item == nullptr || FChart == nullptr)
        return;
    const std::string& s = Item->FStrategy;
    // Read after Qt has already toggled the check, so down is the state the user just chose.
    const bool down = Item->FBtn->isChecked();
    if (s == "상하") {
        FChart->ChartGroup().SetStrategyValue(ctChart, "MA", "UD", TSetupValue(down));
        return;
    }
    if (s == "오바디") {
        FChart->ChartGroup().SetStrategyValue(ctChart, "MA", "BC_CHECK", TSetupValue(down ? 1 : 0));
        return;
    }
    if (s == "기준선") {
        ShowBaseLine(Item);
        return;
    }
    if (s == "일중 순매매" || s == "일중KOSPI순매매") {
        // FirstAdd is cleared only for this add or delete and then restored to its earlier value.
        const bool first = FChart->Prop().FirstAdd;
        FChart->Prop().FirstAdd = false;
        if (down)
            FChart->Add(Item->FChartType, s, -1);
        else
            FChart->Delete(Item->FChartType, s);
        FChart->Prop().FirstAdd = first;
        return;
    }
    if (down) {
        // A failed add releases the button again, so its check still shows what the chart holds.
        if (FChart->Add(Item->FChartType, s, -1) == nullptr)
            Item->FBtn->setChecked(false);
    } else {
        FChart->Delete(Item->FChartType, s);
    }
}

void TToolBarMgr::ShowBaseLine(TToolBarItem* Item)
{
    if (FChart == nullptr)
        return;
    // Each click adds a new base line, and the dialog edits that new line.
    TSubChartItem* sub = FChart->Add(ctChart, "기준선", -1);
    if (sub == nullptr || sub->SetupItem() == nullptr) {
        // No base-line indicator could be added: nothing to edit.
        if (Item)
            Item->FBtn->setChecked(false);
        return;
    }
    TfrmSetupBaseLine dialog(sub->SetupItem(), FOwner);
    // Accepting applies the edited setup; cancelling removes the line just added.
    if (dialog.exec() == QDialog::Accepted)
        sub->Reset();
    else if (FChart)
        FChart->Delete(sub);
    // The base-line button is always released, since it opens a dialog instead of switching a
    // state.
    if (Item)
        Item->FBtn->setChecked(false);
}

void TToolBarMgr::Reset()
{
    for (const auto& item : FItems) {
        // Only on/off buttons are checkable, and only mode buttons have images, so each kind is
        // cleared in its own way.
        if (item->FBtn->isCheckable())
            item->FBtn->setChecked(false);
        if (!item->FImages.empty())
            item->SetPicture(0);
    }
}

void TToolBarMgr::SetButton(TChartType ChartType, int iMode, int iState, const std::string& sStrategy)
{
    for (const auto& item : FItems) {
        if (item->FChartType != ChartType || item->FStrategy != sStrategy)
            continue;
        // iState 1 turns a button on and 2 turns it off; any other value does nothing. Every
        // matching item is updated, not only the first.
        if (iState == 1) {
            if (item->FModeCnt == 0)
                item->FBtn->setChecked(true);
            else
                item->SetPicture(iMode + 1);
        } else if (iState == 2) {
            if (item->FModeCnt == 0)
                item->FBtn->setChecked(false);
            else
                item->SetPicture(0);
        }
    }
}

void TToolBarMgr::ChangeChart()
{
    // Reset runs first, so nothing left from the previous chart stays shown, even when FChart is
    // null.
    Reset();
    if (FChart == nullptr)
        return;
    if (TToolBarItem* ud = Find(ctChart, "상하"))
        ud->FBtn->setChecked(FChart->ChartGroup().GetStrategyValue(ctChart, "MA", "UD").AsBoolean());
    bool firstMA = true;
    TChartGroup& group = FChart->ChartGroup();
    for (int p = 0; p < group.Count(); ++p) {
        TChartItem* pane = group.Items(p);
        for (int i = 0; i < pane->SubChart().Count(); ++i) {
            TSubChartItem* sub = pane->SubChart().Items(i);
            if (sub == nullptr || sub->SetupItem() == nullptr)
                continue;
            const std::string name = Trim(sub->Strategy);
            // Base lines are skipped because their button never stays down.
            if (name == "기준선")
                continue;
            if (name == "MA") {
                // The box button steps the first moving average through its
                // modes: it shows that average's mode as its own click does.
                if (firstMA)
                    if (TToolBarItem* box = Find(ctChart, "박스"))
                        box->SetPicture(sub->SetupItem()->Mode());
                firstMA = false;
                continue;
            }
            // Uses the setup item's own chart type, so signals light up the signal buttons; names
            // that have no button are ignored by SetButton.
            SetButton(sub->SetupItem()->ChartType, sub->SetupItem()->Mode(), 1, name);
        }
    }
}

void TToolBarMgr::SaveXml(pugi::xml_node Node) const
{
    if (!Node)
        return;
    int count = 0;
    for (const auto& item : FItems) {
        // Only hidden buttons are written, and each one as an element with VISIBLE="0".
        if (item->Visible())
            continue;
        pugi::xml_node child = Node.append_child(kivxml::EncodeName(item->XmlName()).c_str());
        child.append_attribute("VISIBLE") = "0";
        ++count;
    }
    // COUNT is added after the elements and holds the number of hidden buttons written.
    Node.append_attribute("COUNT") = std::to_string(count).c_str();
}

void TToolBarMgr::LoadXml(pugi::xml_node Node)
{
    if (!Node)
        return;
    for (const auto& item : FItems) {
        const pugi::xml_node child = Node.child(kivxml::EncodeName(item->XmlName()).c_str());
        // A button that has no element keeps its current visibility; it is not set back to
        // visible.
        if (!child)
            continue;
        const std::optional<bool> visible = kivxml::TextToBool(kivxml::ReadAttr(child, "VISIBLE"));
        // A missing or unreadable VISIBLE attribute counts as visible.
        item->SetVisible(visible.value_or(true));
    }
}
