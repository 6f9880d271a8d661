/*
 * Maps a Qt key and its modifiers to a Windows virtual-key code, or to 0 for a key with none.
 * fromQt tries the numeric keypad first (only with KeypadModifier), then letters, digits, function
 * keys, punctuation by its US key, then control and media keys. The first match wins, so a key
 * that appears in two tables takes its code from the earlier one.
 */
#include "note/VirtualKey.h"

namespace VirtualKey {

namespace {

// The keys of the numeric keypad that have codes of their own; with Num Lock
// off its keys arrive as Home, End, arrows and so on and take their codes.
int keypadCode(int qtKey)
{
    // Example: keypad 7 gives 96 + 7 = 103, in the VK_NUMPAD range 96 to 105.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return 96 + (qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Asterisk:
        return 106; // VK_MULTIPLY
    case Qt::Key_Plus:
        return 107; // VK_ADD
    case Qt::Key_Minus:
        return 109; // VK_SUBTRACT
    case Qt::Key_Period:
    case Qt::Key_Comma: // the decimal key of layouts that write a comma
        return 110;     // VK_DECIMAL
    case Qt::Key_Slash:
        return 111; // VK_DIVIDE
    // Keypad Enter gets 0 here and later takes 13 from controlCode.
    default:
        return 0;
    }
}

// Printable keys other than letters and digits, by the key that carries them
// on a US keyboard (shifted or not).
int punctuationCode(int qtKey)
{
    // Shifted symbols take the code of the key that types them. Shift+1's '!' and a plain '1' both
    // give '1', which is 49.
    switch (qtKey) {
    case Qt::Key_Space:
        return 32;
    case Qt::Key_Exclam:
        return '1';
    case Qt::Key_At:
        return '2';
    case Qt::Key_NumberSign:
        return '3';
    case Qt::Key_Dollar:
        return '4';
    case Qt::Key_Percent:
        return '5';
    case Qt::Key_AsciiCircum:
        return '6';
    case Qt::Key_Ampersand:
        return '7';
    case Qt::Key_Asterisk:
        return '8';
    case Qt::Key_ParenLeft:
        return '9';
    case Qt::Key_ParenRight:
        return '0';
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return 0xBA; // VK_OEM_1
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        return 0xBB; // VK_OEM_PLUS
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return 0xBC; // VK_OEM_COMMA
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return 0xBD; // VK_OEM_MINUS
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return 0xBE; // VK_OEM_PERIOD
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return 0xBF; // VK_OEM_2
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return 0xC0; // VK_OEM_3
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return 0xDB; // VK_OEM_4
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return 0xDC; // VK_OEM_5
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return 0xDD; // VK_OEM_6
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return 0xDE; // VK_OEM_7
    default:
        return 0;
    }
}

int controlCode(int qtKey)
{
    // The modifier keys give the general codes 16, 17 and 18, not left and right ones. Tab and
    // Backtab (Shift+Tab) both give 9.
    switch (qtKey) {
    case Qt::Key_Cancel:
        return 3;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Clear:
        return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Select:
        return 41;
    case Qt::Key_Execute:
        return 43;
    case Qt::Key_Print:
    case Qt::Key_SysReq:
        return 44;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Help:
        return 47;
    // Meta and the left Super key both give 91. Only the right Super key gives 92.
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
        return 91; // VK_LWIN
    case Qt::Key_Super_R:
        return 92;
    case Qt::Key_Menu:
        return 93; // VK_APPS
    case Qt::Key_Sleep:
        return 95;
    case Qt::Key_NumLock:
        return 144;
    case Qt::Key_ScrollLock:
        return 145;
    case Qt::Key_Back:
        return 0xA6;
    case Qt::Key_Forward:
        return 0xA7;
    case Qt::Key_Refresh:
        return 0xA8;
    case Qt::Key_Stop:
        return 0xA9;
    case Qt::Key_Search:
        return 0xAA;
    case Qt::Key_Favorites:
        return 0xAB;
    case Qt::Key_HomePage:
        return 0xAC;
    case Qt::Key_VolumeMute:
        return 0xAD;
    case Qt::Key_VolumeDown:
        return 0xAE;
    case Qt::Key_VolumeUp:
        return 0xAF;
    case Qt::Key_MediaNext:
        return 0xB0;
    case Qt::Key_MediaPrevious:
        return 0xB1;
    case Qt::Key_MediaStop:
        return 0xB2;
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaTogglePlayPause:
        return 0xB3;
    case Qt::Key_LaunchMail:
        return 0xB4;
    case Qt::Key_LaunchMedia:
        return 0xB5;
    case Qt::Key_Launch0:
        return 0xB6;
    case Qt::Key_Launch1:
        return 0xB7;
    default:
        return 0;
    }
}

} // namespace

int fromQt(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // The keypad comes first, so keypad + gives 107 (VK_ADD), while the + key elsewhere gives 0xBB
    // from punctuationCode.
    if (modifiers & Qt::KeypadModifier) {
        if (const int code = keypadCode(qtKey))
            return code;
    }
    // Example: Qt::Key_Q is 0x51 and is returned as 81.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey; // Qt's letter keys are the upper-case codes already
    // Key_0 to Key_9 are 0x30 to 0x39, the same values as the virtual-key digits.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return qtKey;
    // Example: F5 gives 112 + 4 = 116, and F24 gives 135.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    if (const int code = punctuationCode(qtKey))
        return code;
    // A key found in no table ends here, and controlCode gives 0 for it.
    return controlCode(qtKey);
}

} // namespace VirtualKey
