#pragma once
// A function of the functions layer.
class TObjectFunction {
public:
    virtual ~TObjectFunction() = default;
};
