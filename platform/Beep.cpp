#include "Beep.h"

#include "Services.h"

void beep()
{
    if (const auto &sound = services().beep)
        sound();
}
