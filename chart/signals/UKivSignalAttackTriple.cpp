/*
 * Registers the attack variant of the triple signal, with three modes under "공격3중2필" and one plot
 * "3중" whose legend shows the strategy and the mode.
 */
#include "UKivFuncRegister.h"
#include "UKivSetupItem.h"
#include "UKivSignalAttackTriple.h"

using namespace kivreg;

namespace kivclass {
extern const TFunctionClassInfo TAttackTripleSignal = MakeFunctionClass<::TAttackTripleSignal>("TAttackTripleSignal");
}  // namespace kivclass

void TAttackTripleSignal::RegClass(TSetupChartItem& Item)
{
    TInterFunction::RegClass(Item);
    RegThreeModes(Item, "공격3중2필", "3중2필 ");
}

void TAttackTripleSignal::RegSetup(TSetupChartItem& Item)
{
    TInterFunction::RegSetup(Item);
    Legend(Item.AddPlot("3중", "SELLBUY", 1), {ltStrategy, ltMode});
}
