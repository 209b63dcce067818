/*
 * The aggressive honey-bee system; its table arms on every sell setup and buys without a monthly
 * confirmation.
 */
#pragma once
#include "UKivSignalHoneyBee.h"

class THoneyBeeAttSignal : public THoneyBeeSignal {
public:
    static void RegClass(TSetupChartItem& Item);
    static void RegSetup(TSetupChartItem& Item);

protected:
    std::span<const honeybee::TTransition> Table() const override { return honeybee::AttackTable; }
    std::string MarkName(int Rule) const override { return Rule == 2 ? "꿀벌" : "공격형 꿀벌"; }
};
