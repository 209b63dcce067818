/*
 * Builds the settings dialog around the data module it is given, and lays out three groups (the
 * module test, the master option, the full-download option) above the save and close buttons. The
 * test button only calls HUPLMgr's Initialize, and the destructor calls UnInitialize. Saving
 * deletes the stored version file when a full download is asked for, writes the data module's
 * group id to the server configuration file and accepts. Closing rejects without writing anything.
 */
#include "USetup.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <filesystem>

#include <platform/fs.h>
#include <platform/ini.h>
#include <platform/qt.h>

#include "DMain.h"

TfrmSetup::TfrmSetup(TdmMain& DataModule, QWidget* parent) : QDialog(parent), HUPLMgr(this), FdmMain(DataModule)
{
    setWindowTitle("설정");
    setModal(true);
    // HUPLMgr works in the data module's folder, the same folder OkClick writes to.
    HUPLMgr.Folder = FdmMain.fPath;

    auto* tarvok = new QGroupBox("타르보API");
    auto* tarvokLayout = new QVBoxLayout(tarvok);
    tarvokLayout->addWidget(&lb_Tarvok);
    tarvokLayout->addWidget(&btn_Tarvok);
    auto* server = new QGroupBox("서버 설정");
    (new QVBoxLayout(server))->addWidget(&cb_RecvMast);
    auto* version = new QGroupBox("버전 설정");
    (new QVBoxLayout(version))->addWidget(&cb_SaveUser);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(&btn_Ok);
    buttons->addWidget(&btn_Cancel);
    auto* column = new QVBoxLayout(this);
    column->addWidget(tarvok);
    column->addWidget(server);
    column->addWidget(version);
    column->addLayout(buttons);

    connect(&btn_Tarvok, &QPushButton::clicked, this, [this] { TarvokClick(); });
    connect(&btn_Ok, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(&btn_Cancel, &QPushButton::clicked, this, [this] { reject(); });
    // Enter on the check boxes neither tests the module nor saves.
    platform::qt::enterPressesNoButton(this);
}

// Runs whether or not the test button was ever pressed.
TfrmSetup::~TfrmSetup() { HUPLMgr.UnInitialize(); }

void TfrmSetup::TarvokClick() { HUPLMgr.Initialize(); }

void TfrmSetup::OkClick()
{
    // Both files live in the data module's folder, and resolve joins each name onto it.
    const std::filesystem::path folder = FdmMain.fPath;
    if (cb_SaveUser.isChecked()) {
        // Without the version file the next check downloads every file.
        const std::filesystem::path version = platform::fs::resolve(folder, "VERSION.INF");
        std::error_code ec;
        // The error code keeps a missing file from throwing. Whatever remove reports, the save
        // goes on.
        if (std::filesystem::is_regular_file(version, ec))
            std::filesystem::remove(version, ec);
    }
    // The group id is written whether or not the box is checked.
    platform::ini::writeString(platform::fs::resolve(folder, "QZSERVER.INF"), "MAIN", "GROUP_ID", FdmMain.fGroupID);
    accept();
}
