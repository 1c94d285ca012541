#include "Services.h"

#include <utility>

namespace
{
Services &current()
{
    static Services services;
    return services;
}
} // namespace

const Services &services()
{
    return current();
}

Services installServices(Services replacement)
{
    return std::exchange(current(), std::move(replacement));
}
