#pragma once
// The data tip: after the mouse rests on a series point for mouseDelayMs,
// the text the owner gives for that point is shown beside the mouse in the
// overlay until hideDelayMs pass, the mouse moves off the point or leaves.
#include "KitTool.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QTimer>
#include <functional>

namespace kit {

class MarksTipTool : public Tool {
public:
    explicit MarksTipTool(Chart* chart = nullptr);
    int mouseDelayMs = 300;
    int hideDelayMs = 500000;
    // An empty text shows no tip.
    std::function<QString(MarksTipTool&, Series*, int index)> onGetText;

    // What the delay timer runs; tests call it in place of waiting.
    void delayElapsed();
    // What the hide timer runs.
    void hideTip();
    bool tipVisible() const { return shown_; }
    const QString& tipText() const { return text_; }
    QRect tipRect() const;
    const QTimer& delayTimer() const { return delay_; }

    void setActive(bool v) override; // overlay only

protected:
    void mouseEvent(const MouseEvent& e) override;
    void drawOverlay(Canvas& c) override;
    void mouseLeft() override { hideTip(); }
    void seriesRemoved(Series* s) override;

private:
    // The topmost series point under p.
    std::pair<Series*, int> pointAt(QPoint p) const;
    QTimer delay_, hide_;
    QPoint mouse_;
    bool shown_ = false;
    QString text_;
    Series* tipSeries_ = nullptr;
    int tipIndex_ = -1;
};

} // namespace kit
