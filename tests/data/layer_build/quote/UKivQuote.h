#pragma once
// A bar series of the quote store.
int QuoteBars();
