#pragma once
// The re-connection notice: shown while the communication process logs in
// again after a lost connection; its button ends the program.

#include <QWidget>

class QLabel;
class QPushButton;

class TfrmReLogin : public QWidget {
public:
    explicit TfrmReLogin(QWidget* parent = nullptr);

    QLabel* Panel() const { return FPanel; }
    QPushButton* CloseButton() const { return FButton; }

private:
    QLabel* FPanel;
    QPushButton* FButton;
};
