#pragma once

#include <Qt>

// The Windows virtual-key code of a key press, as the typed-key buffer records
// it: letters are their upper-case code whatever Shift and Caps Lock say,
// digits their digit, the numeric keypad's digits 96 to 105, F1 to F24 112 to
// 135, punctuation the codes of a US keyboard. Pure, so the table can be
// checked without a window.
namespace VirtualKey {

// 0 when the key has no code (a key Qt does not know, or text without a key).
int fromQt(int qtKey, Qt::KeyboardModifiers modifiers);

} // namespace VirtualKey
