#pragma once
// The data module of an embedded chart form: the data folder, the main
// settings file (panels shown, signal sound, sharing, hidden quick buttons)
// and the setup menu that the price strip shows on right click.
#include <string>

class QMenu;
class TfrmMain;
class TKivChart;

class TdmMain {
public:
    explicit TdmMain(TfrmMain* Owner);
    ~TdmMain();
    TdmMain(const TdmMain&) = delete;
    TdmMain& operator=(const TdmMain&) = delete;

    // The data folder, always ending with "/": the program's folder, then the
    // library's sub-folder when one is set. Created when missing.
    const std::string& Path() const { return FPath; }
    std::string MainFile() const;
    // Writes and reads the main settings file. A file that cannot be read
    // is set aside at the load; one that cannot be set aside is not
    // written over.
    void AutoSave();
    void AutoLoad();
    QMenu* pm_Setup() const { return FSetupMenu; }

    // The data folder for a program folder and a sub-folder.
    static std::string DataFolder(const std::string& ExeFolder, const std::string& SubPath);
    // Makes the data folder of a sub-folder of the program's folder, with
    // its missing parents; false (with Folder still named) when it cannot
    // be made or something else than a folder stands there.
    static bool MakeDataFolder(const std::string& SubPath, std::string& Folder);

private:
    void BuildMenu();
    TKivChart* ActiveChart() const;

    TfrmMain* FfrmMain;
    std::string FPath;
    QMenu* FSetupMenu = nullptr;
    bool FKeepMainFile = false;
};
