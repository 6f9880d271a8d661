#pragma once

#include <type_traits>

class QWidget;

// Helpers shared by the note and its windows.
namespace Module1 {

// Puts the window in the always-on-top band without moving or sizing it.
void SetTopmost(QWidget *form, bool flag);

// b when a is less than b, otherwise a, compared by value. The result is a
// value of the two arguments' common type, never a reference to an argument.
template<typename A, typename B> std::common_type_t<A, B> LargerOf(A a, B b)
{
    return a < b ? b : a;
}

} // namespace Module1
