// The login launcher: makes sure one system runs, shows the login form, has
// the communication process log in, and starts the main program.
#include <chrono>
#include <string>
#include <thread>

#include <platform/fs.h>
#include <platform/kobj.h>
#include <platform/qt.h>
#include <platform/runtime.h>
#include <platform/ui.h>

#include "DMain.h"
#include "UKivComponent.h"
#include "UKivExceptMgr.h"
#include "UMain.h"

int main(int argc, char** argv)
{
    TKivApplication app(argc, argv);
    platform::qt::install();
    // Lines that the Korean translation setup reports go to the log viewer through
    // SendToLogViewer.
    platform::qt::installKoreanTranslation([](std::string_view line) { SendToLogViewer(line); });

    const TLoginConfig config = TLoginConfig::Read(platform::fs::exeDir());
    // A configuration that reports a Problem ends the launch with code 1, before the run mutex is
    // even created.
    if (!config.Problem.empty()) {
        platform::ui::messageBox({0, "ZUBLogin", config.Problem, platform::ui::MbButtons::Ok,
                                  platform::ui::MbIcon::Error});
        return 1;
    }
    platform::kobj::Mutex running = platform::kobj::Mutex::create(config.RunMutexName());
    // The named mutex marks a running system; when it cannot be made at all, the launch ends with
    // code 1.
    if (!running) {
        // The folder and the cause in the trader's words; the details for
        // the support desk are on standard error.
        const platform::RuntimeFolderCheck runtime = platform::runtimeStatus();
        // If runtimeStatus reports an error, the message names the runtime folder and its cause;
        // otherwise it gives the mutex's own error number.
        const std::string cause = runtime.error
                                      ? "실행 폴더: " + runtime.folder + "\r" + runtime.cause + "."
                                      : "실행 중 확인용 개체를 만들 수 없습니다 (오류 번호 " +
                                            std::to_string(running.error().value()) + ").";
        platform::ui::messageBox({0, "ZUBLogin", "실행 환경을 준비할 수 없습니다.\r" + cause,
                                  platform::ui::MbButtons::Ok, platform::ui::MbIcon::Error});
        return 1;
    }
    // Another launch already made this mutex: any answer but Yes closes this handle and exits with
    // 0.
    if (running.alreadyExisted()) {
        const platform::ui::MbResult answer =
            platform::ui::messageBox({0, "ZUBLogin", "현재 실행중입니다.\r강제로 재실행 하시겠습니까?",
                                      platform::ui::MbButtons::YesNo, platform::ui::MbIcon::Warning});
        if (answer != platform::ui::MbResult::Yes) {
            running.close();
            return 0;
        }
        // On Yes, RunProcessCleaner gets the configuration and a callback that kills processes by
        // name, before the login form is shown.
        RunProcessCleaner(config, [](std::string_view name) { KillProcessByName(name); });
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int code = 0;
    {
        TfrmMain form(config);
        form.show();
        code = TKivApplication::exec();
    }
    running.close();
    return code;
}
