#pragma once
// The main window of the communication process: a hidden window that the
// clients find by its title, the single-instance mutex, the logger, the tray
// icon with its menu, and the one-second timer that drives the heartbeat.
#include <QMenu>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <memory>

#include <platform/kobj.h>
#include <platform/qt.h>
#include <platform/window.h>

#include "ClientOutbox.h"
#include "ComProcess.h"
#include "Logger.h"
#include "PlatformLink.h"

namespace comproc {

// Window messages and commands of the main window.
inline constexpr std::uint32_t WM_COMMAND = 0x0111;
inline constexpr int IDM_ABOUT = 104;
inline constexpr int IDM_EXIT = 32773;

class CComWindow {
public:
    // `folder` holds the configuration file and the log folder (the
    // program's own folder).
    explicit CComWindow(std::filesystem::path folder);
    ~CComWindow();

    // Start-up up to the message loop. False when the process is to end at
    // once with exit code 0 (another instance runs) or with 1 (no window).
    bool create();
    int exitCode() const { return m_exitCode; }

    // The timer's period: one second, or KIV_COM_TICK_MS milliseconds
    // (1-60000) where the environment sets it (tests run a fast clock).
    static std::chrono::milliseconds tickPeriod();
    // How long a client window may leave a message unanswered before it is
    // cut off: 30 seconds, or KIV_COM_GIVE_UP_MS milliseconds (100-600000)
    // where the environment sets it (tests cut a window off sooner).
    static DeliveryLimits deliveryLimits();

private:
    std::intptr_t windowProc(const platform::Message& message);
    void startTimer();
    void stopTimer();
    bool askForcedLogin();
    void addTrayIcon(const std::string& comProgram);
    void about();
    void exitFromMenu();

    std::filesystem::path m_folder;
    int m_exitCode = 0;
    CPlatformLink m_link;
    CClientOutbox m_outbox{deliveryLimits()};
    std::unique_ptr<CLogger> m_logger;
    platform::kobj::Mutex m_mutex;
    std::unique_ptr<CComProcess> m_process;
    platform::Window m_window;
    QTimer m_timer;
    QMenu m_menu;
    platform::qt::TrayIcon m_tray;
    bool m_exiting = false;
};

} // namespace comproc
