/*
 * Builds the reconnection notice window: a centred message above one button that quits the
 * application, the window freeing itself once it is closed.
 */
#include "UReLogin.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Qt::Dialog makes it a window of its own even when a parent is passed, not a child widget inside
// the parent.
TfrmReLogin::TfrmReLogin(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("종합차트"));
    auto* layout = new QVBoxLayout(this);
    FPanel = new QLabel(QStringLiteral("통신상태가 불안정하여 서버에 재접속 중입니다...."), this);
    FPanel->setAlignment(Qt::AlignCenter);
    FButton = new QPushButton(QStringLiteral("종 료"), this);
    layout->addWidget(FPanel);
    layout->addWidget(FButton, 0, Qt::AlignHCenter);
    // Ends the program through its normal shut-down.
    connect(FButton, &QPushButton::clicked, this, [] { QCoreApplication::quit(); });
}
