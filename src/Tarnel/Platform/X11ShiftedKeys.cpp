/*
 * Finds a keycode that carries the digit, reads that key's shifted keysym and names it from
 * tables. The US symbol steps in without a connection, when no key carries the digit, or when its
 * shifted level is empty; a keysym found but missing from the tables gives an empty name instead.
 */
#include "X11ShiftedKeys.h"

#include "X11Connection.h"

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

namespace {

// The keysym names of printable ASCII punctuation, from '!' (0x21) to '~' (0x7e); letters and
// digits are named by themselves.
QString asciiName(xcb_keysym_t keysym)
{
    // Indexed by keysym - 0x21, so '@' (0x40) is entry 31. Entries 15 to 24 are the digits, left
    // null so that they reach the last test.
    static const char* const punctuation[] = {
        "exclam",     "quotedbl", "numbersign", "dollar", "percent", "ampersand", "apostrophe", "parenleft",
        "parenright", "asterisk", "plus",       "comma",  "minus",   "period",    "slash",      nullptr,
        nullptr,      nullptr,    nullptr,      nullptr,  nullptr,   nullptr,     nullptr,      nullptr,
        nullptr,      "colon",    "semicolon",  "less",   "equal",   "greater",   "question",   "at",
    };
    static const char* const brackets[] = {"bracketleft", "backslash",  "bracketright",
                                           "asciicircum", "underscore", "grave"};
    static const char* const braces[] = {"braceleft", "bar", "braceright", "asciitilde"};
    if (keysym >= 0x21 && keysym <= 0x40 && punctuation[keysym - 0x21])
        return QString::fromLatin1(punctuation[keysym - 0x21]);
    if (keysym >= 0x5b && keysym <= 0x60)
        return QString::fromLatin1(brackets[keysym - 0x5b]);
    if (keysym >= 0x7b && keysym <= 0x7e)
        return QString::fromLatin1(braces[keysym - 0x7b]);
    if ((keysym >= 0x30 && keysym <= 0x39) || (keysym >= 0x41 && keysym <= 0x5a) ||
        (keysym >= 0x61 && keysym <= 0x7a))
        return QString(QChar(char16_t(keysym)));
    return QString();
}

xcb_keysym_t usLayoutKeysym(Qt::Key digit)
{
    // Starts with ')' because Key_0 is index 0; Key_2 gives '@'. The cast works because ASCII
    // keysyms equal their character codes.
    return xcb_keysym_t(QStringLiteral(")!@#$%^&*(").at(digit - Qt::Key_0).unicode());
}

} // namespace

namespace X11ShiftedKeys {

QString shiftedKeyName(Qt::Key digit)
{
    Q_ASSERT(digit >= Qt::Key_0 && digit <= Qt::Key_9);
    xcb_connection_t* connection = X11Connection::qtConnection();
    if (!connection)
        return asciiName(usLayoutKeysym(digit));
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    xcb_keysym_t shifted = XCB_NO_SYMBOL;
    const X11Connection::Reply<xcb_keycode_t> keycodes(
        xcb_key_symbols_get_keycode(symbols, XK_0 + (digit - Qt::Key_0)));
    // The list ends with XCB_NO_SYMBOL, so that value first means no key has the digit. Column 1
    // is the Shift level; where digits themselves need Shift, it yields the digit.
    if (keycodes && *keycodes.get() != XCB_NO_SYMBOL)
        shifted = xcb_key_symbols_get_keysym(symbols, *keycodes.get(), 1);
    xcb_key_symbols_free(symbols);
    return asciiName(shifted == XCB_NO_SYMBOL ? usLayoutKeysym(digit) : shifted);
}

} // namespace X11ShiftedKeys
