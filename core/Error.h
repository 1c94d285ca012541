#pragma once
// An error the program raises for the user to see, such as a failed write. Whatever
// handles it shows its message in the standard error box.

#include <stdexcept>

class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
