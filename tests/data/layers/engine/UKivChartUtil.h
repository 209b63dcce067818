#pragma once
// An engine routine header.
