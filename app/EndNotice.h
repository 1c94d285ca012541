#pragma once
// Tells the desktop when a countdown ends: a notification when the count reaches 0
// because time passed, one per crossing.

#include "ZeroCrossing.h"

class TEndNotice
{
public:
    // Each tick of the strip: the target it read, the count it shows, the clock it read.
    void tick(TDateTime target, int count, qint64 nowMSecs);

private:
    TZeroCrossing m_crossing;
};
