#pragma once
// A host dialog.
class TfrmHostDialog {
public:
    int Result = 0;
};
