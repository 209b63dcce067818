#pragma once
// The signal-sound player of a chart: the buy or sell sound of the chart's
// settings, played asynchronously (a new sound cuts the one playing).
class TKivChart;
class TChartSetupProp;

class TChartSignal {
public:
    explicit TChartSignal(TKivChart* AOwner);
    // SellBuy 1 plays the sell sound, anything else the buy sound; false when
    // the settings' sound switch is off, otherwise true (also when the file
    // is missing, which plays nothing). Type is not used.
    bool SignalSound(int SellBuy, int Type);

private:
    TKivChart* FOwner;
};
