#pragma once

class QWidget;

// Shared helpers of the note and its windows.
namespace Module1 {

// Puts the window in the always-on-top band without moving or sizing it.
void SetTopmost(QWidget *form, bool flag);

// b when a is less than b, otherwise a.
template<typename A, typename B>
auto LargerOf(A a, B b) -> decltype(a < b ? b : a)
{
    return a < b ? b : a;
}

} // namespace Module1
