#pragma once
// A quote-store header that holds the functions reading a column by a
// forward declaration: no include, but a name of the layer above.
class TObjectFunction;

int AddRef(TObjectFunction* Func);
