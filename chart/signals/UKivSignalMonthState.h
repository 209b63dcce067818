#pragma once
// A system on the month aggregate that carries one state (a flag, a bar
// index, a small record) from bar to bar: Reset asks for the month
// aggregate and gives the state its initial value, and every execution of a
// bar starts from the state the bars before it left.
#include <initializer_list>

#include "UKivSignalFrame.h"

template <class TState>
class TMonthStateSignal : public TSignalFunction {
public:
    void Reset() override
    {
        FUseMon = true;
        FState = FStateAtStart = TState();
        TInterFunction::Reset();
    }

protected:
    // The bar's bookkeeping; on a repeat of the bar the state is restored
    // and the marks of Names an earlier execution left go. False without a
    // series.
    bool StartBar(int Index, std::initializer_list<const char*> Names)
    {
        TSignalFunction::Execute(Index);
        if (!FQuoteValue) return false;
        RestartBar(FState, FStateAtStart, Names);
        return true;
    }

    TState FState{}, FStateAtStart{};
};
