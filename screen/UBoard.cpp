/*
 * Builds the board's https address from the BOARD_HOST key and shows it as a link in a small
 * dialog. An empty host, or one that gives an invalid URL, yields an empty QUrl, and the
 * constructor then shows a message instead of the link. Activating the link hands the address to
 * QDesktopServices.
 */
#include "UBoard.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/fs.h"
#include "platform/ini.h"

QUrl TfrmBoard::BoardUrl(const std::filesystem::path& configFile)
{
    const QString host =
        QString::fromStdString(platform::ini::getText(configFile, "MAIN", "BOARD_HOST", "")).trimmed();
    // The host is trimmed first, so a key holding only blanks counts as no host.
    if (host.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(QStringLiteral("/tarvokboard/list.asp"));
    url.setQuery(QStringLiteral("mcd=d0102"));
    // A host that QUrl rejects gives an empty URL, so the dialog shows the same message as it does
    // for a missing host.
    return url.isValid() ? url : QUrl();
}

TfrmBoard::TfrmBoard(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("공지"));
    auto* layout = new QVBoxLayout(this);
    FText = new QLabel(this);
    // With external links off, a click reaches linkActivated, which opens the address; the address
    // is HTML-escaped so its characters cannot end the href attribute.
    FText->setOpenExternalLinks(false);
    FText->setTextInteractionFlags(Qt::TextBrowserInteraction);
    const QUrl url = BoardUrl(platform::fs::exeDir() / "QZSERVER.INF");
    if (url.isEmpty()) {
        FText->setText(QStringLiteral("공지 게시판의 주소가 설정되어 있지 않습니다."));
    } else {
        FText->setText(QStringLiteral("<a href=\"%1\">공지 게시판 열기</a>").arg(url.toString().toHtmlEscaped()));
        connect(FText, &QLabel::linkActivated, this, [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
    }
    layout->addWidget(FText);
    auto* close = new QPushButton(QStringLiteral("닫기"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close);
    resize(320, 120);
}
