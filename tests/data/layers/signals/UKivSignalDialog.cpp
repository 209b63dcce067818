// A signal unit that reaches for a host dialog by name.
class TfrmHostDialog;
int SignalResult(TfrmHostDialog* Dialog);
