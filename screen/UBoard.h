#pragma once
// The notice board ("공지"): the firm's notice-board page, path
// "/tarvokboard/list.asp" with the query "mcd=d0102", on the web host that
// QZSERVER.INF names under [MAIN] BOARD_HOST. The page opens in the
// desktop's browser; without a host the dialog says so.

#include <QDialog>
#include <QUrl>

#include <filesystem>

class QLabel;

class TfrmBoard : public QDialog {
public:
    explicit TfrmBoard(QWidget* parent = nullptr);
    // The page of the board on the configured host; empty without a host.
    static QUrl BoardUrl(const std::filesystem::path& configFile);
    QLabel* Text() const { return FText; }

private:
    QLabel* FText;
};
