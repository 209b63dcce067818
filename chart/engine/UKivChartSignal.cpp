/*
 * Plays a chart's buy or sell signal sound. It reads the chart's settings, uses the default file
 * name when the chosen one is empty, and plays the file found beside the program.
 */
#include "UKivChartSignal.h"

#include <filesystem>

#include "UKivChart.h"
#include "platform/fs.h"
#include "platform/ui.h"

TChartSignal::TChartSignal(TKivChart* AOwner) : FOwner(AOwner) {}

bool TChartSignal::SignalSound(int SellBuy, int /*Type*/)
{
    const TChartSetupProp& prop = FOwner->Prop();
    if (!prop.SignalSound)
        return false;
    std::string file = SellBuy == 1 ? prop.SignalSellSound : prop.SignalBuySound;
    if (file.empty())
        file = SellBuy == 1 ? TChartSetupProp::DefaultSellSound : TChartSetupProp::DefaultBuySound;
    // "./" + file: beside the program, whatever the current folder.
    const std::filesystem::path path = platform::fs::exeDir() / std::filesystem::path(file);
    std::error_code ec;
    // A missing file is skipped silently, and the return value still reports that sound is on.
    if (std::filesystem::is_regular_file(path, ec))
        platform::ui::sound().play(path.string());
    return true;
}
