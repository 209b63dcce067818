/*
 * Holds the embedded chart form's data folder, its main settings file and the price strip's setup
 * menu. The constructor works out the data folder under the executable's folder, creates it, then
 * builds the menu, whose actions look up the active cell's chart each time they fire. AutoSave
 * writes panel visibility, the alarm, the share mode and the toolbar's own XML to the main file,
 * and AutoLoad reads them back using the same attribute values. A failed load can set
 * FKeepMainFile, which keeps the next AutoSave from touching the unreadable file.
 */
#include "DMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QMenu>

#include <filesystem>

#include <pugixml.hpp>

#include "HostCommon.h"
#include "HostWidgets.h"
#include "UChartFormMgr.h"
#include "UChartLib.h"
#include "UKivChart.h"
#include "UKivChartUtil.h"
#include "UMain.h"
#include "platform/file.h"
#include "platform/fs.h"

namespace {

// Follows the /proc/self/exe link to the real executable's folder; when the link cannot be read,
// Qt's application folder is used instead.
std::string ProgramFolder()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return QCoreApplication::applicationDirPath().toStdString();
    return exe.parent_path().string();
}

// Reads the flag forms AutoSave writes ("-1" and "0") as well as "1", True/true and False/false; a
// missing attribute or any other text gives def, so an edited file falls back to the defaults.
bool ReadBool(pugi::xml_node node, const char* name, bool def)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        return def;
    const std::string v = a.value();
    if (v == "-1" || v == "1" || v == "True" || v == "true")
        return true;
    if (v == "0" || v == "False" || v == "false")
        return false;
    return def;
}

}  // namespace

TdmMain::TdmMain(TfrmMain* Owner) : FfrmMain(Owner)
{
    // A folder that cannot be made is only logged; FPath still names it, so MainFile and later
    // saves point there and fail at the write instead.
    if (!MakeDataFolder(ChartLib().SubPath, FPath))
        SendToLogViewer("DATA PATH FAILED >> " + FPath);
    BuildMenu();
}

TdmMain::~TdmMain()
{
    // The menu has no Qt parent, so it is deleted here, and its actions with their lambdas that
    // capture this go with it.
    delete FSetupMenu;
}

std::string TdmMain::DataFolder(const std::string& ExeFolder, const std::string& SubPath)
{
    // Backslashes become slashes, leading slashes of the sub-folder are dropped so it cannot
    // restart the path, and the result ends in "/". Example: "/opt/app" with "\\data\\x" gives
    // "/opt/app/" + "data/x" + "/" = "/opt/app/data/x/"; an empty sub-folder gives "/opt/app/".
    std::string folder = ExeFolder;
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    if (!SubPath.empty()) {
        std::string sub = SubPath;
        for (char& c : sub)
            if (c == '\\')
                c = '/';
        while (!sub.empty() && sub.front() == '/')
            sub.erase(sub.begin());
        folder += sub;
        if (folder.back() != '/')
            folder += '/';
    }
    return folder;
}

bool TdmMain::MakeDataFolder(const std::string& SubPath, std::string& Folder)
{
    Folder = DataFolder(ProgramFolder(), SubPath);
    const std::filesystem::path path = std::filesystem::u8path(Folder);
    std::error_code ec;
    // The error of create_directories is not checked; the is_directory test after it decides, so a
    // folder that already exists counts as success.
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

std::string TdmMain::MainFile() const
{
    return FPath + ChartLib().MainFileName;
}

void TdmMain::AutoSave()
{
    // While the flag AutoLoad set is on, nothing is written, and the file it could not move keeps
    // its contents.
    if (FKeepMainFile)
        return;
    pugi::xml_document xml;
    pugi::xml_node root = xml.append_child("root");
    pugi::xml_node main = root.append_child("MAIN");
    // A panel counts as shown when its maximum size is non-zero; AutoLoad hides one by fixing its
    // size to 0, which sets that maximum too, so the state survives the round trip.
    main.append_attribute("PROP") = FfrmMain->pan_Prop->maximumWidth() != 0 ? "-1" : "0";
    main.append_attribute("TOOL") = FfrmMain->pan_Tool->maximumHeight() != 0 ? "-1" : "0";
    main.append_attribute("PRICE") = FfrmMain->pan_Price->maximumHeight() != 0 ? "-1" : "0";
    main.append_attribute("ALARM") = FfrmMain->Tool() && FfrmMain->Tool()->Alarm() ? "-1" : "0";
    const int share = FfrmMain->ChartMgr().ShareType;
    // Share modes other than code and period are stored as "0", which AutoLoad ignores, leaving
    // sharing as it starts.
    main.append_attribute("SHARE") = share == kShareCode ? "1" : share == kSharePeriod ? "2" : "0";
    pugi::xml_node toolbar = root.append_child("TOOLBAR");
    if (FfrmMain->Tool())
        FfrmMain->Tool()->SaveXml(toolbar);
    // Written when the last form closes: a failure is logged, never asked about.
    if (const platform::file::Saved saved = zelhost::SaveXmlFile(MainFile(), xml); !saved)
        zelhost::LogFailedSave(MainFile(), saved.error);
}

void TdmMain::AutoLoad()
{
    const std::string file = MainFile();
    if (!zelhost::FileExists(file))
        return;
    // A settings file that cannot be read is set aside, unchanged, so that
    // the closing save does not write over it; the panels keep their
    // defaults, as without a file.
    pugi::xml_document xml;
    std::string reason;
    // A file that parses but has no root element is handled like an unreadable one; when the read
    // itself fails, ReadXmlFile has already filled reason.
    if (zelhost::ReadXmlFile(file, xml, reason) && !xml.child("root"))
        reason = "설정 파일이 아닙니다 (root 항목이 없습니다)";
    if (!reason.empty()) {
        std::error_code ec;
        const std::filesystem::path aside = platform::fs::setAside(std::filesystem::u8path(file), ec);
        // A successful set-aside clears the flag, so the next AutoSave writes a fresh file; a
        // failed one keeps the original untouched.
        FKeepMainFile = bool(ec);
        zelhost::LogFileLine("MAIN SETTINGS NOT READ >> " + file + ": " + reason +
                             (ec ? "; not set aside: " + platform::file::causeText(ec) : "; set aside as " + aside.string()));
        return;
    }
    pugi::xml_node root = xml.child("root");
    if (pugi::xml_node main = root.child("MAIN")) {
        // Missing attributes show all three panels and leave the alarm off, the same state as
        // without a file.
        FfrmMain->pan_Prop->setFixedWidth(ReadBool(main, "PROP", true) ? TfrmMain::kPropWidth : 0);
        FfrmMain->pan_Tool->setFixedHeight(ReadBool(main, "TOOL", true) ? TfrmMain::kToolLoadedHeight : 0);
        FfrmMain->pan_Price->setFixedHeight(ReadBool(main, "PRICE", true) ? TfrmMain::kPriceHeight : 0);
        const bool alarm = ReadBool(main, "ALARM", false);
        if (FfrmMain->Tool())
            FfrmMain->Tool()->SetAlarm(alarm);
        const int share = main.attribute("SHARE").as_int(0);
        // Only 1 and 2 map to a share mode; any other number leaves sharing unchanged.
        if (share == 1 || share == 2) {
            const int type = share == 1 ? kShareCode : kSharePeriod;
            if (FfrmMain->Tool()) {
                FfrmMain->Tool()->PressShare(type);
            } else {
                // Without a toolbar the grid shares directly, as the button would.
                TChartFormMgr& mgr = FfrmMain->ChartMgr();
                mgr.ShareType = type;
                if (type == kShareCode)
                    mgr.ShareChangeCode();
                else
                    mgr.ShareChangePeriod();
            }
        }
    }
    // Toolbar settings are applied after the main attributes, and only when the form has a
    // toolbar.
    if (pugi::xml_node toolbar = root.child("TOOLBAR"))
        if (FfrmMain->Tool())
            FfrmMain->Tool()->LoadXml(toolbar);
}

TKivChart* TdmMain::ActiveChart() const
{
    // Null when no cell is active; every menu action that acts on a chart checks for this and then
    // does nothing.
    TChartFormItem* item = FfrmMain->ChartMgr().ActiveItem();
    return item ? item->Chart() : nullptr;
}

void TdmMain::BuildMenu()
{
    // The price strip's right-click menu; entries that act on a chart act on
    // the active cell's chart, and do nothing without one.
    FSetupMenu = new QMenu;
    QMenu* m = FSetupMenu;
    m->addAction(QStringLiteral("차트 설정"), [this] {
        if (TKivChart* chart = ActiveChart(); chart && FfrmMain->Dialogs())
            FfrmMain->Dialogs()->ChartSetup(chart, FPath);
    });
    m->addSeparator();
    m->addAction(QStringLiteral("설정 초기화"));
    m->addAction(QStringLiteral("설정 불러오기"), [this] {
        if (FfrmMain->Tool())
            FfrmMain->Tool()->LoadLayoutClick();
    });
    m->addAction(QStringLiteral("설정 저장하기"), [this] {
        if (FfrmMain->Tool())
            FfrmMain->Tool()->SaveLayoutClick();
    });
    m->addSeparator();
    QMenu* view = m->addMenu(QStringLiteral("보기"));
    // Shows the toolbar panel and both value-label areas of the active chart; the property panel
    // is left as it is.
    view->addAction(QStringLiteral("전체 표시"), [this] {
        FfrmMain->pan_Tool->setFixedHeight(TfrmMain::kToolLoadedHeight);
        if (TKivChart* chart = ActiveChart()) {
            chart->Prop().LeftLable = true;
            chart->Prop().RightLable = true;
            chart->Prop().UpdateProp();
        }
    });
    // Hides the property and toolbar panels and the active chart's value labels; the price panel
    // is not touched.
    view->addAction(QStringLiteral("전체 숨기기"), [this] {
        FfrmMain->pan_Prop->setFixedWidth(0);
        FfrmMain->pan_Tool->setFixedHeight(0);
        if (TKivChart* chart = ActiveChart()) {
            chart->Prop().LeftLable = false;
            chart->Prop().RightLable = false;
            chart->Prop().UpdateProp();
        }
    });
    view->addSeparator();
    QAction* left = view->addAction(QStringLiteral("좌측값 영역"));
    QAction* right = view->addAction(QStringLiteral("우측값 영역"));
    left->setCheckable(true);
    right->setCheckable(true);
    // triggered passes the new check state, which is written straight into the active chart's
    // label flag before the chart recomputes its properties.
    QObject::connect(left, &QAction::triggered, [this](bool on) {
        if (TKivChart* chart = ActiveChart()) {
            chart->Prop().LeftLable = on;
            chart->Prop().UpdateProp();
        }
    });
    QObject::connect(right, &QAction::triggered, [this](bool on) {
        if (TKivChart* chart = ActiveChart()) {
            chart->Prop().RightLable = on;
            chart->Prop().UpdateProp();
        }
    });
    view->addSeparator();
    view->addAction(QStringLiteral("전략 선택창 표시"));
    view->addAction(QStringLiteral("기능툴바 표시"));
    m->addAction(QStringLiteral("차트 우측 여백 조절"), [this] {
        if (TKivChart* chart = ActiveChart(); chart && FfrmMain->Dialogs())
            FfrmMain->Dialogs()->RightMargin(chart);
    });
    m->addSeparator();
    m->addAction(QStringLiteral("수치조회"));
    m->addAction(QStringLiteral("수치조회선색상"), [this] {
        if (TKivChart* chart = ActiveChart())
            ChooseDataViewColor(chart, FfrmMain);
    });
    m->addSeparator();
    m->addAction(QStringLiteral("색상설정&&옵션"), [this] {
        if (TKivChart* chart = ActiveChart(); chart && FfrmMain->Dialogs())
            FfrmMain->Dialogs()->AxesSetup(chart);
    });
}
