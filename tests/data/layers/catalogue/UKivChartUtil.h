#pragma once
// A catalogue routine header.
