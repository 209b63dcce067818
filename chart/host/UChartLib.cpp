/*
 * Runs the lifetime of the library's embedded forms. Creating a form embeds it in the host window
 * and lists it. Freeing by handle removes it from the list. The whole list is freed at the
 * library's end, at the application's quit, or as a Qt post routine. The first form created while
 * an application object exists hooks aboutToQuit and adds the post routine, each once;
 * ChartLibraryDetach undoes both. The list holds QPointers, so forms deleted elsewhere read as
 * null.
 */
#include "UChartLib.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>

#include <algorithm>

#include "DMain.h"
#include "UMain.h"
#include "platform/qt.h"

namespace {

// The hook into the application's quit, made with the first form.
QMetaObject::Connection& QuitHook()
{
    static QMetaObject::Connection hook;
    return hook;
}

void PostRoutine()
{
    FreeAllForms();
}

// Records whether the post routine is registered, so it is added once and removed only after it
// was added.
bool& PostRoutineAdded()
{
    static bool added = false;
    return added;
}

}  // namespace

void ShowChartRefusal(const std::string& Text)
{
    // open() with delete-on-close lets the call return at once; the parent is the active window,
    // which may be null.
    auto* box = new QMessageBox(QMessageBox::Information, QApplication::applicationName(), QString::fromStdString(Text),
                                QMessageBox::Ok, QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TChartLibState::Reset()
{
    MaxChartCount = 1;
    SubPath.clear();
    MainFileName = "ZOLCHART.XML";
    DefaultFileName = "기본설정_V2.XML";
    AutoFileName = "자동저장_V2.XML";
    SaveExt = "XMS";
    DefaultExt = "XML";
    PropOpt.fill(0);
    // Only the first four panel options start at 1; the rest are 0.
    for (int i = 0; i < 4; ++i)
        PropOpt[static_cast<std::size_t>(i)] = 1;
    KospiCode = {"001", "10100000", "20100000", "30100000"};
}

TChartLibState& ChartLib()
{
    static TChartLibState state;
    return state;
}

TfrmMain* FindMainForm(std::int32_t Handle)
{
    // A zero handle never matches a form.
    if (Handle == 0)
        return nullptr;
    for (const QPointer<TfrmMain>& form : ChartLib().FormList)
        if (form && form->Handle() == Handle)
            return form.data();
    return nullptr;
}

std::int32_t CreateMainForm(std::int32_t hParent, std::int32_t hWnd)
{
    QWidget* host = platform::qt::widgetOf(hParent);
    auto* form = new TfrmMain(host);
    form->SetParentHandle(hWnd);
    if (host != nullptr)
        platform::qt::embed(form, hParent);
    form->resize(0, 0);
    form->show();
    form->FormShow();
    form->SetAutoSize(true);
    TChartLibState& lib = ChartLib();
    // Drops entries whose form is already deleted before listing the new one.
    lib.FormList.erase(std::remove_if(lib.FormList.begin(), lib.FormList.end(),
                                      [](const QPointer<TfrmMain>& f) { return f.isNull(); }),
                       lib.FormList.end());
    lib.FormList.emplace_back(form);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        // A default Connection tests false, so the hook is connected only until the first success.
        if (!QuitHook())
            QuitHook() = QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { FreeAllForms(); });
        if (!PostRoutineAdded()) {
            qAddPostRoutine(PostRoutine);
            PostRoutineAdded() = true;
        }
    }
    return form->Handle();
}

void FreeMainForm(std::int32_t Handle)
{
    TChartLibState& lib = ChartLib();
    TfrmMain* victim = nullptr;
    {
        std::lock_guard lock(lib.FormLock);
        for (auto it = lib.FormList.begin(); it != lib.FormList.end(); ++it) {
            if (*it && (*it)->Handle() == Handle) {
                victim = it->data();
                // Counts live forms, the one being freed included; when it is the only one, its
                // main settings are auto-saved before it goes.
                int live = 0;
                for (const QPointer<TfrmMain>& f : lib.FormList)
                    live += f.isNull() ? 0 : 1;
                if (live == 1)
                    victim->dmMain()->AutoSave();
                lib.FormList.erase(it);
                break;
            }
        }
    }
    // Freed outside the lock: the form's destroy may send notices to the host.
    delete victim;
}

void FreeAllForms()
{
    if (QCoreApplication::instance() == nullptr)
        return;
    TChartLibState& lib = ChartLib();
    std::vector<QPointer<TfrmMain>> forms;
    {
        std::lock_guard lock(lib.FormLock);
        // Taking the list out under the lock leaves FormList empty while these forms are
        // destroyed.
        forms.swap(lib.FormList);
    }
    // Newest form first; a null QPointer gives delete a null pointer, which does nothing.
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        delete it->data();
}

void ChartLibraryDetach()
{
    FreeAllForms();
    if (QuitHook()) {
        QObject::disconnect(QuitHook());
        QuitHook() = {};
    }
    // The post routine is removed only while the application exists; otherwise the flag stays set.
    if (PostRoutineAdded() && QCoreApplication::instance() != nullptr) {
        qRemovePostRoutine(PostRoutine);
        PostRoutineAdded() = false;
    }
}
