#pragma once
// The host, above everything.
int HostValue();
