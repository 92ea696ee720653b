/*
 * Builds and runs one shared on-screen keyboard window: a text display above five rows of touch
 * keys, laid out from a static table. One session is open at a time. open resets the text and
 * rules, key presses edit text_ and emit textChanged_, and confirm or cancel end the session with
 * one of okClicked_ or cancelClicked_. Shift picks which pre-rendered face each character key
 * shows and lapses after one typed character. Keys whose character the valid set excludes are
 * disabled.
 */
#include "qeltoolkit/QelKeyboardMM.h"

#include "GlyphPixmap.h"
#include "NumpadKeyFace.h"
#include "PopupFrame.h"

#include <gdkmm/color.h>
#include <pangomm/fontdescription.h>

namespace QelK {
namespace {

constexpr int Margin = 12;
constexpr int Gap = 4;
constexpr int DisplayY = Margin;
constexpr int DisplayHeight = 56;
constexpr int KeysY = DisplayY + DisplayHeight + 8;
constexpr int InnerWidth = QelKeyboardMM::Width - 2 * Margin;
constexpr int FaceSize = 44;
constexpr int FaceFont = 22;
constexpr int GlyphSize = 40;

// These checks make the build fail if KeySize, Gap, Margin or the counts change without Width and
// Height following.
static_assert(2 * Margin + QelKeyboardMM::Columns * QelKeyboardMM::KeySize
            + (QelKeyboardMM::Columns - 1) * Gap
        == QelKeyboardMM::Width,
    "eleven columns of keys fill the window");
static_assert(
    KeysY + QelKeyboardMM::Rows * QelKeyboardMM::KeySize + (QelKeyboardMM::Rows - 1) * Gap + Margin
        == QelKeyboardMM::Height,
    "five rows of keys fill the window");

// One place on the keyboard: a character key (lower and upper face) or,
// with lower == 0, the special key `special`; span columns wide.
struct Place {
    char lower;
    char upper;
    int span;
    QelKeyboardMM::Special special;
};

// SpecialCount serves as the marker for places that hold a character key.
constexpr QelKeyboardMM::Special None = QelKeyboardMM::SpecialCount;

Place key(char lower, char upper) { return Place { lower, upper, 1, None }; }
Place special(QelKeyboardMM::Special which, int span) { return Place { 0, 0, span, which }; }

// The usual typewriter order, so that a passphrase is found where the
// operator expects it; the answers along the bottom as on every pop-up of
// the toolkit, the refusal left and the consent right.
std::vector<std::vector<Place>> layoutRows()
{
    // The spans in each row add up to eleven columns; the bottom row is 2+1+1+2+1+1+1+2.
    return {
        { key('1', '!'), key('2', '@'), key('3', '#'), key('4', '$'), key('5', '%'), key('6', '^'),
            key('7', '&'), key('8', '*'), key('9', '('), key('0', ')'),
            special(QelKeyboardMM::KeyDelete, 1) },
        { key('q', 'Q'), key('w', 'W'), key('e', 'E'), key('r', 'R'), key('t', 'T'), key('y', 'Y'),
            key('u', 'U'), key('i', 'I'), key('o', 'O'), key('p', 'P'), key('-', '_') },
        { key('a', 'A'), key('s', 'S'), key('d', 'D'), key('f', 'F'), key('g', 'G'), key('h', 'H'),
            key('j', 'J'), key('k', 'K'), key('l', 'L'), key(';', ':'), key('\'', '"') },
        { special(QelKeyboardMM::KeyShift, 1), key('z', 'Z'), key('x', 'X'), key('c', 'C'),
            key('v', 'V'), key('b', 'B'), key('n', 'N'), key('m', 'M'), key(',', '<'),
            key('.', '>'), key('/', '?') },
        { special(QelKeyboardMM::KeyCancel, 2), key('=', '+'), key('[', '{'),
            special(QelKeyboardMM::KeySpace, 2), key(']', '}'), key('\\', '|'), key('`', '~'),
            special(QelKeyboardMM::KeyOk, 2) },
    };
}

// Process-wide state: the single keyboard, plus the title and keep-above choice applied to it now
// and to one created later.
QelKeyboardMM* theKeyboard = nullptr;
std::string keyboardTitle = "qelkeyboard";
bool keyboardAbove = false;

Pango::FontDescription font(int points)
{
    return Pango::FontDescription(
        "VQel Mono 3x4,DejaVu Sans Mono,monospace " + std::to_string(points));
}

} // namespace

QelKeyboardMM* QelKeyboardMM::instance(QelGeneralMM* context, bool create, bool above)
{
    // The keep-above choice changes only on calls that may create. It is stored even while no
    // keyboard exists, so a later one picks it up.
    if (above != keyboardAbove && create) {
        keyboardAbove = above;
        if (theKeyboard != nullptr)
            theKeyboard->set_keep_above(above);
    }
    // A keyboard is created only when create is set and a context is given; otherwise the existing
    // pointer, or null, is returned.
    if (theKeyboard == nullptr && create && context != nullptr)
        theKeyboard = new QelKeyboardMM(context);
    return theKeyboard;
}

void QelKeyboardMM::destroy_instance()
{
    // The global is cleared before delete, so a call to instance made during destruction gets null
    // rather than a window being torn down.
    QelKeyboardMM* keyboard = theKeyboard;
    theKeyboard = nullptr;
    delete keyboard;
}

void QelKeyboardMM::set_keyboard_title(const std::string& title)
{
    keyboardTitle = title;
    if (theKeyboard != nullptr)
        theKeyboard->set_title(title);
}

QelKeyboardMM::QelKeyboardMM(QelGeneralMM* context)
    : QelWindowMM(context, Width, Height)
    , crossGlyph_(std::make_unique<GlyphPixmap>(GlyphPixmap::Shape::Cross, GlyphSize))
    , tickGlyph_(std::make_unique<GlyphPixmap>(GlyphPixmap::Shape::Tick, GlyphSize))
{
    set_title(keyboardTitle);
    set_keep_above(keyboardAbove);
    setPopupHints(*this);

    display_.modify_font(font(24));
    display_.modify_fg(Gtk::STATE_NORMAL, Gdk::Color("white"));
    display_.set_alignment(0.0, 0.5);
    display_.set_padding(12, 0);
    display_.set_ellipsize(Pango::ELLIPSIZE_START);
    display_.set_size_request(InnerWidth, DisplayHeight);
    displayBox_.set_size_request(InnerWidth, DisplayHeight);
    displayBox_.modify_bg(Gtk::STATE_NORMAL, Gdk::Color("#242a31"));
    displayBox_.add(display_);
    layout_.put(displayBox_, Margin, DisplayY);

    // Two passes: charKeys_ is filled completely first, so its elements do not move while the
    // click handlers of the second pass capture pointers to them.
    const std::vector<std::vector<Place>> rows = layoutRows();
    for (const auto& row : rows) {
        for (const Place& place : row) {
            if (place.lower != 0)
                charKeys_.push_back(
                    CharKey { place.lower, place.upper, nullptr, nullptr, nullptr });
        }
    }

    size_t charIndex = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        int column = 0;
        for (const Place& place : rows[r]) {
            // Example: the fourth key of row index 1 sits at column 3, x = Margin + 3 * (KeySize +
            // Gap). A span of 2 covers two keys and the gap between them.
            const int x = Margin + column * (KeySize + Gap);
            const int y = KeysY + static_cast<int>(r) * (KeySize + Gap);
            const int width = place.span * KeySize + (place.span - 1) * Gap;
            auto button = std::make_unique<QelButtonMM2>(context, KeySize);
            button->set_size_request(width, KeySize);
            if (place.lower != 0) {
                // charIndex walks the character places in the same order as the first pass, so
                // each button gets its own CharKey.
                CharKey& charKey = charKeys_[charIndex++];
                charKey.lowerFace = std::make_unique<NumpadKeyFace>(
                    std::string(1, charKey.lower), FaceSize, FaceFont);
                charKey.upperFace = std::make_unique<NumpadKeyFace>(
                    std::string(1, charKey.upper), FaceSize, FaceFont);
                CharKey* keyOfButton = &charKey;
                button->signal_clicked().connect([this, keyOfButton](QelButtonMM2*) {
                    typeChar(shift_ ? keyOfButton->upper : keyOfButton->lower);
                });
                layout_.put(*button, x, y);
                charKey.button = std::move(button);
            } else {
                const Special which = place.special;
                if (which == KeyOk) {
                    button->set_image(tickGlyph_->pixmap(), tickGlyph_->mask());
                } else if (which == KeyCancel) {
                    button->set_image(crossGlyph_->pixmap(), crossGlyph_->mask());
                } else {
                    const char* text = which == KeyShift ? "SHIFT"
                        : which == KeyDelete             ? "DEL"
                                                         : "SPACE";
                    specialFaces_.push_back(std::make_unique<NumpadKeyFace>(
                        text, which == KeySpace ? width - 8 : FaceSize, FaceFont));
                    button->set_image(specialFaces_.back()->pixmap(), specialFaces_.back()->mask());
                }
                button->signal_clicked().connect([this, which](QelButtonMM2*) {
                    switch (which) {
                    case KeyShift:
                        toggleShift();
                        break;
                    case KeyDelete:
                        deleteLast();
                        break;
                    case KeySpace:
                        typeChar(' ');
                        break;
                    case KeyOk:
                        confirm();
                        break;
                    case KeyCancel:
                        cancel();
                        break;
                    case SpecialCount:
                        break;
                    }
                });
                layout_.put(*button, x, y);
                // specialKeys_ is indexed by the Special value, one button per kind.
                specialKeys_[which] = std::move(button);
            }
            column += place.span;
        }
    }

    add(layout_);
    layout_.show_all();
    // Sets faces and enabled states for the unshifted, unrestricted state before any open.
    showFaces();
    showText();
}

QelKeyboardMM::~QelKeyboardMM()
{
    // Going away ends no session: nobody is told anything any more.
    open_ = false;
}

void QelKeyboardMM::open(const std::string& text, int maxChars, const std::string& validChars,
    bool secret, Gtk::Window* transientFor)
{
    // A session still open is cancelled first, so its owner hears cancelClicked_ before the new
    // rules replace the old ones.
    if (open_)
        cancel();
    maxChars_ = maxChars > 0 ? maxChars : 0;
    validChars_ = validChars;
    secret_ = secret;
    // Text longer than the limit is cut, e.g. "abcdef" with maxChars 4 opens as "abcd".
    text_ = maxChars_ > 0 && static_cast<int>(text.size()) > maxChars_ ? text.substr(0, maxChars_)
                                                                       : text;
    shift_ = false;
    open_ = true;
    showFaces();
    showText();
    if (transientFor != nullptr) {
        set_transient_for(*transientFor);
        set_position(Gtk::WIN_POS_CENTER_ON_PARENT);
    } else {
        set_position(Gtk::WIN_POS_CENTER);
    }
    set_modal(true);
    show();
    present();
}

bool QelKeyboardMM::allowed(char c) const
{
    // An empty set allows every character.
    return validChars_.empty() || validChars_.find(c) != std::string::npos;
}

QelButtonMM2* QelKeyboardMM::get_key_for(char c, bool* needsShift)
{
    // Space has no CharKey; it maps to the SPACE key and never needs shift.
    if (c == ' ') {
        if (needsShift != nullptr)
            *needsShift = false;
        return specialKeys_[KeySpace].get();
    }
    for (CharKey& charKey : charKeys_) {
        if (charKey.lower == c || charKey.upper == c) {
            // needsShift is set only when c is the upper face. A character on no key returns null
            // and leaves needsShift untouched.
            if (needsShift != nullptr)
                *needsShift = charKey.lower != c;
            return charKey.button.get();
        }
    }
    return nullptr;
}

QelButtonMM2& QelKeyboardMM::get_special_key(Special key)
{
    // Values out of range fall back to the cancel key instead of indexing past specialKeys_.
    return *specialKeys_[key >= 0 && key < SpecialCount ? key : KeyCancel];
}

void QelKeyboardMM::typeChar(char c)
{
    // The key's face already says whether it may type; this guards the
    // rules against a press that raced a change of them.
    if (!allowed(c))
        return;
    // A limit of 0 means no limit. At the limit, further presses are dropped without any signal.
    if (maxChars_ > 0 && static_cast<int>(text_.size()) >= maxChars_)
        return;
    text_ += c;
    // Shift lasts for one character: it is cleared, and the faces redrawn, once the character is
    // added.
    if (shift_) {
        shift_ = false;
        showFaces();
    }
    showText();
    emitTextChanged();
}

void QelKeyboardMM::toggleShift()
{
    shift_ = !shift_;
    showFaces();
}

void QelKeyboardMM::deleteLast()
{
    // Deleting from empty text still redraws and emits textChanged_ with the empty text.
    if (!text_.empty())
        text_.pop_back();
    showText();
    emitTextChanged();
}

void QelKeyboardMM::confirm()
{
    if (!open_)
        return;
    // open_ is cleared before emitting, so a nested confirm or cancel from a handler does nothing.
    // If a handler calls open, the window stays shown.
    open_ = false;
    // A copy: the owner may open the keyboard again from its handler.
    const std::string text = text_;
    okClicked_.emit(text);
    if (!open_ && get_visible())
        hide();
}

void QelKeyboardMM::cancel()
{
    if (!open_)
        return;
    open_ = false;
    cancelClicked_.emit();
    if (!open_ && get_visible())
        hide();
}

bool QelKeyboardMM::on_delete_event(GdkEventAny*)
{
    // Closing the window is a cancel; the window itself stays for next time.
    cancel();
    // cancel hides only an open session, so this hides in every case. Returning true stops GTK
    // from destroying the window.
    if (get_visible())
        hide();
    return true;
}

void QelKeyboardMM::on_hide()
{
    // Hidden from outside (a close request): the session ends as cancelled.
    if (open_)
        cancel();
    QelWindowMM::on_hide();
}

void QelKeyboardMM::showFaces()
{
    for (CharKey& charKey : charKeys_) {
        const char c = shift_ ? charKey.upper : charKey.lower;
        // Shift changes only the shown image and enabled state here; the click handler picks the
        // typed character from shift_.
        NumpadKeyFace& face = shift_ ? *charKey.upperFace : *charKey.lowerFace;
        charKey.button->set_image(face.pixmap(), face.mask());
        charKey.button->set_enabled(allowed(c));
    }
    // Of the special keys, only space depends on the valid set.
    specialKeys_[KeySpace]->set_enabled(allowed(' '));
}

void QelKeyboardMM::showText()
{
    // Secret text shows one asterisk per character, so its length stays visible.
    display_.set_text(secret_ ? std::string(text_.size(), '*') : text_);
}

void QelKeyboardMM::emitTextChanged()
{
    // A copy, as in confirm, so a handler that changes the keyboard's state leaves its own
    // argument untouched.
    const std::string text = text_;
    textChanged_.emit(text);
}

bool QelKeyboardMM::on_expose_event(GdkEventExpose* event)
{
    const bool handled = QelWindowMM::on_expose_event(event);
    // The frame is drawn after the base handler, so it ends up on top of what the base handler
    // painted.
    drawPopupFrame(*this, event);
    return handled;
}

} // namespace QelK
