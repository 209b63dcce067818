#pragma once
// The switch that silences a program's unhandled exceptions, and the
// application class that routes every exception reaching the event loop to
// it. The window programs make a TKivApplication in place of a
// QApplication.

#include <QApplication>
#include <QObject>

#include <functional>
#include <string>

class TKivExceptMgr : public QObject {
public:
    explicit TKivExceptMgr(QObject* AOwner = nullptr) : QObject(AOwner) {}

    // True: an exception that reaches the event loop is dropped without a
    // message (and traced to the log viewer). False: the default error box
    // shows it again. The setting holds for the whole program.
    bool Active() const;
    void SetActive(bool value);

    // What happens to an exception that reached the event loop.
    static void HandleException(const std::string& what);
};

class TKivApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;

    // Runs deliver(); an exception it throws goes to
    // TKivExceptMgr::HandleException and the result is false.
    static bool Deliver(const std::function<bool()>& deliver);
};
