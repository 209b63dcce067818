// The chart cell of a layout file: the XML the chart settings read back
// (the settings' attributes, per period the bar counts, the bands with their
// indicator and signal entries, parameters, base lines and plots, and the
// moving-average lists), as a user's file or a damaged one may hold it.
// The bands read (the panes and their entries) are saved and read again:
// the second reading must give the same text, or the first one lost or
// invented something.
//
// Input: the XML text; its first element is the cell.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include <QGuiApplication>
#include <pugixml.hpp>

#include "UKivChartSetup.h"
#include "UKivChartSetupProp.h"

namespace {

TKivChartSetup* gSetup = nullptr;
// Settings as a chart control starts with them, and the ones each input is
// read into: made once (building the moving-average lists of seven periods
// is most of the work) and given the fresh state again before every input.
TChartSetupProp* gFresh = nullptr;
TChartSetupProp* gSettings = nullptr;

std::string saved(const TChartSetupBands& bands)
{
    pugi::xml_document doc;
    bands.Save(doc.append_child("BANDS"));
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw);
    return out.str();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The settings hold fonts, which need the application.
    static QGuiApplication app(*argc, *argv);
    gSetup = new TKivChartSetup;
    gFresh = new TChartSetupProp;
    gFresh->SetSetup(gSetup);
    gSettings = new TChartSetupProp;
    gSettings->SetSetup(gSetup);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size))
        return 0;
    const pugi::xml_node cell = doc.first_child();
    if (!cell)
        return 0;
    TChartSetupProp& first = *gSettings;
    first.Assign(*gFresh);
    first.Load(cell);
    const int period = first.CurrentBands() ? first.Period : 1;
    const std::string once = saved(*first.GetBands(period));

    pugi::xml_document again;
    if (!again.load_string(once.c_str()))
        std::abort();  // the bands wrote text that does not parse
    TChartSetupBands copy;
    copy.SetPeriod(period);
    copy.SetSetupGroup(gSetup->GetSetupGroup(period));
    copy.Load(again.first_child());
    if (saved(copy) != once)
        std::abort();  // reading what was written gave something else
    return 0;
}
