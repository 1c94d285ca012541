#pragma once
// Reads back the number the reference window shows, by drawing the likely numbers
// exactly as the window does and comparing pixels. Free of Qt types, so the X11 side
// of the probe can use it without mixing the two sets of headers.

#include <cstdint>
#include <vector>

// Starts the Qt side; call once, before the first match.
void startReferenceMatcher(int &argc, char **argv);

// Ends the Qt side before the program's own end.
void stopReferenceMatcher();

// The candidate whose picture differs from the window's in the fewest pixels; the
// picture is ReferenceWidth x ReferenceHeight pixels of 32-bit xRGB. `differing`
// receives that number of pixels (0: an exact match).
long long matchReference(const std::uint32_t *pixels, int pixelsPerLine,
                         const std::vector<long long> &candidates, int &differing);
