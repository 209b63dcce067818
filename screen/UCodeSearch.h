#pragma once
// The code search dialog ("종목검색"): a stock from the list of all stocks
// (found by typing its name), a sector from the fixed sector lists, or a
// futures contract from the futures master. On OK the caller checks the
// chosen market and code.

#include <QDialog>

#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class Tdm9140;

class TfrmCodeSearch : public QDialog {
public:
    TfrmCodeSearch(Tdm9140* dm, int market, QWidget* parent = nullptr);

    Tdm9140* Fdm9140;
    int FMarket;          // the market on entry; the chosen entry's on exit
    std::string FCode;
    std::string FCodeName;
    std::vector<std::string> FFutCode; // every futures code of fut.mst, file order

    QTabWidget* pg_Search;
    QTreeWidget* tv_Stock;
    QTreeWidget* lt_Stock; // name, code
    QLineEdit* edt_Stock;
    QTreeWidget* tv_Upjong;
    QTreeWidget* lt_Upjong; // code, name
    std::vector<QPushButton*> btn_fut; // btn_fut0 .. btn_fut13

    // What the user does.
    void StockTyped(const QString& text);
    void StockChosen();        // Enter in edt_Stock or a double click on lt_Stock
    void SectorChosen(int row); // a double click on lt_Upjong
    void FuturesButton(int tag);

private:
    void FormShow();
    void Choose(int market, const std::string& code, const std::string& name);
};
