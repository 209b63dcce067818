#include "UToolBarMgr.h"

#include <QBoxLayout>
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
    int pictures;   // pictures drawn: NAME0..NAME(pictures-1); 0: NAME only
};
constexpr SpecialButton kSpecial[] = {
    {"박스", 3, 4}, {"상하", 0, 0}, {"번개", 1, 1}, {"쌍번개", 1, 1}, {"오바디", 0, 0},
};

std::string Trim(const std::string& s)
{
    return QString::fromStdString(s).trimmed().toStdString();
}

}  // namespace

// ---- pictures ----------------------------------------------------------------------

std::string TStrategyPictures::NormalName(const std::string& Strategy)
{
    QString s = QString::fromStdString(Strategy).toUpper();
    s.remove(' ');
    return s.toStdString();
}

QPixmap TStrategyPictures::Draw(const std::string& Strategy, TChartType ChartType, int Mode)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Indicators on blue-green, signals on violet; an inactive mode button grey.
    const std::uint32_t hash = static_cast<std::uint32_t>(std::hash<std::string>{}(Strategy));
    QColor tile = ChartType == ctSignal ? QColor(120, 60, 150) : QColor(30, 110, 130);
    tile = tile.lighter(90 + static_cast<int>(hash % 40));
    if (Mode == 0)
        tile = QColor(95, 95, 95);
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(0.5, 0.5, 19, 19), 3, 3);
    // The caption: as many leading characters of the name as fit.
    QString name = QString::fromStdString(Strategy);
    name.remove(' ');
    QFont f(QStringLiteral("NanumGothic"));
    f.setBold(true);
    f.setPixelSize(9);
    QFontMetrics fm(f);
    int n = 1;
    while (n < name.size() && n < 4 && fm.horizontalAdvance(name.left(n + 1)) <= 19)
        ++n;
    if (n < 3 && name.size() >= 3 && fm.horizontalAdvance(name.left(3)) > 19) {
        f.setPixelSize(7);
        fm = QFontMetrics(f);
        while (n < name.size() && n < 4 && fm.horizontalAdvance(name.left(n + 1)) <= 19)
            ++n;
    }
    p.setFont(f);
    p.setPen(Qt::white);
    const QRect textRect = Mode > 0 ? QRect(0, 0, 20, 15) : QRect(0, 0, 20, 20);
    p.drawText(textRect, Qt::AlignCenter, name.left(n));
    // A mode picture shows which mode is active as lit marks at the bottom.
    if (Mode > 0) {
        p.setBrush(QColor(255, 220, 60));
        for (int i = 0; i < Mode && i < 5; ++i)
            p.drawRect(QRectF(2 + i * 3.5, 16, 2.5, 2.5));
    }
    return pm;
}

void TStrategyPictures::Build(const TKivChartSetup& Setup)
{
    FList.clear();
    for (const SpecialButton& s : kSpecial) {
        if (s.pictures == 0)
            FList[NormalName(s.name)] = Draw(s.name, ctChart, -1);
        for (int k = 0; k < s.pictures; ++k)
            FList[NormalName(s.name) + std::to_string(k)] = Draw(s.name, ctChart, k);
    }
    auto add = [this](const TSetupChartItems& list) {
        for (const TSetupChartItem* e : list) {
            if (e == nullptr)
                continue;
            const std::string name = NormalName(Trim(e->Strategy));
            if (name.empty())
                continue;
            if (e->ModeCount() == 0) {
                if (!FList.count(name))
                    FList[name] = Draw(Trim(e->Strategy), e->ChartType, -1);
                continue;
            }
            for (int k = 0; k <= e->ModeCount(); ++k)
                if (!FList.count(name + std::to_string(k)))
                    FList[name + std::to_string(k)] = Draw(Trim(e->Strategy), e->ChartType, k);
        }
    };
    add(Setup.ChartSetup());
    add(Setup.SignalSetup());
}

QPixmap TStrategyPictures::Picture(const std::string& Name) const
{
    const auto it = FList.find(Name);
    return it == FList.end() ? QPixmap() : it->second;
}

std::vector<std::string> TStrategyPictures::Names() const
{
    std::vector<std::string> names;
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
    FBtn->setProperty("Tag", Index);
    FBtn->setStyleSheet(QStringLiteral("QToolButton{background:rgb(67,67,67);border:1px solid black;}"
                                       "QToolButton:hover{border:1px solid #a0a0a0;}"
                                       "QToolButton:checked{background:rgb(20,20,20);border:1px solid #ffd040;}"));
    if (auto* box = Owner->ToolBar() ? qobject_cast<QBoxLayout*>(Owner->ToolBar()->layout()) : nullptr)
        box->insertWidget(box->count() - 1, FBtn);   // before the closing stretch
}

TToolBarItem::~TToolBarItem()
{
    delete FBtn;
}

bool TToolBarItem::Visible() const
{
    return FBtn != nullptr && !FBtn->isHidden();
}

void TToolBarItem::SetVisible(bool Value)
{
    if (FBtn)
        FBtn->setVisible(Value);
}

void TToolBarItem::SetPicture(int Index)
{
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
    return i >= 0 && i < Count() ? FItems[static_cast<std::size_t>(i)].get() : nullptr;
}

TToolBarItem* TToolBarMgr::Find(TChartType ChartType, const std::string& Strategy) const
{
    for (const auto& item : FItems)
        if (item->FChartType == ChartType && item->FStrategy == Strategy)
            return item.get();
    return nullptr;
}

void TToolBarMgr::Initialize()
{
    if (FChart == nullptr || FChart->Setup() == nullptr || FInitialized)
        return;
    FInitialized = true;
    FPictures.Build(*FChart->Setup());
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
        if (!FPictures.Exists(name + "0"))
            return nullptr;
        auto item = std::make_unique<TToolBarItem>(this, Count(), ChartType, iModeCnt, sStrategy);
        TToolBarItem* it = item.get();
        FItems.push_back(std::move(item));
        it->Glyph = FPictures.Picture(name + "0");
        for (int i = 0; i <= iModeCnt + 1; ++i) {
            if (!FPictures.Exists(name + std::to_string(i)))
                break;
            it->FImages.emplace_back(FPictures.Picture(name + std::to_string(i)));
        }
        it->SetPicture(0);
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
        if (FfrmMain)
            FfrmMain->ChartMgr().ChangeCode(2, 6, s == "번개" ? 90 : 30);
        return;
    }
    if (s == "박스") {
        const int m = FChart->AutoStrategy(ctChart, "MA", false);
        Item->SetPicture(m);
        return;
    }
    const int m = FChart->AutoStrategy(Item->FChartType, s, true);
    Item->SetPicture(m + 1);
}

void TToolBarMgr::StrategyButtonClick(TToolBarItem* Item)
{
    if (Item == nullptr || FChart == nullptr)
        return;
    const std::string& s = Item->FStrategy;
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
    TSubChartItem* sub = FChart->Add(ctChart, "기준선", -1);
    if (sub == nullptr || sub->SetupItem() == nullptr) {
        // No base-line indicator could be added: nothing to edit.
        if (Item)
            Item->FBtn->setChecked(false);
        return;
    }
    TfrmSetupBaseLine dialog(sub->SetupItem(), FOwner);
    if (dialog.exec() == QDialog::Accepted)
        sub->Reset();
    else if (FChart)
        FChart->Delete(sub);
    if (Item)
        Item->FBtn->setChecked(false);
}

void TToolBarMgr::Reset()
{
    for (const auto& item : FItems) {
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
        if (item->Visible())
            continue;
        pugi::xml_node child = Node.append_child(kivxml::EncodeName(item->XmlName()).c_str());
        child.append_attribute("VISIBLE") = "0";
        ++count;
    }
    Node.append_attribute("COUNT") = std::to_string(count).c_str();
}

void TToolBarMgr::LoadXml(pugi::xml_node Node)
{
    if (!Node)
        return;
    for (const auto& item : FItems) {
        const pugi::xml_node child = Node.child(kivxml::EncodeName(item->XmlName()).c_str());
        if (!child)
            continue;
        const std::optional<bool> visible = kivxml::TextToBool(kivxml::ReadAttr(child, "VISIBLE"));
        item->SetVisible(visible.value_or(true));
    }
}
