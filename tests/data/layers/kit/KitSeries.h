#pragma once
// A kit series header.
