/*
 * Provides one shared popup keypad for entering a number: a display with the typed text, min and
 * max labels, a state line, and fifteen keys in five rows of three. The window is created lazily
 * by instance and kept until destroy_instance, while title and keep-above are stored so they also
 * apply to a window created later. Keys go to onKey, which edits text_ and reports each change
 * through entryChanged_; the owner judges the text and answers with set_value_ok, set_value_low,
 * set_value_high or set_value_invalid, which colour the display and enable OK only for a valid
 * value. OK emits okClicked_ and cancel emits cancelClicked_, each then hiding the window.
 */
#include "qeltoolkit/QelNumpadMM.h"

#include "GlyphPixmap.h"
#include "NumpadKeyFace.h"
#include "PopupFrame.h"

#include <gdkmm/color.h>
#include <glibmm/markup.h>
#include <pangomm/fontdescription.h>

#include <algorithm>

namespace QelK {
namespace {

constexpr int Margin = 12;
constexpr int Gap = 8;
constexpr int DisplayY = Margin;
constexpr int DisplayHeight = 56;
// The layout runs downward: display at 12, limits at 12 + 56 + 4 = 72, state line at 96, keys from
// 96 + 24 + 8 = 128.
constexpr int LimitsY = DisplayY + DisplayHeight + 4;
constexpr int LineHeight = 24;
constexpr int StateY = LimitsY + LineHeight;
constexpr int KeysY = StateY + LineHeight + Gap;
constexpr int InnerWidth = QelNumpadMM::Width - 2 * Margin;
constexpr int FaceSize = 54; // three quarters of the key, as every key image
constexpr int FaceFont = 26;
constexpr int GlyphSize = 48;

static_assert(KeysY + 5 * QelNumpadMM::KeySize + 4 * Gap + Margin == QelNumpadMM::Height,
    "five rows of keys fill the window");
static_assert(2 * Margin + 3 * QelNumpadMM::KeySize + 2 * Gap == QelNumpadMM::Width,
    "three columns of keys fill the window");

// Grid cell of a key; places is indexed by key value, and each column or row step is KeySize plus
// Gap.
struct KeyPlace {
    int column;
    int row;
};

// Calculator order: 7 8 9 on top; the answers along the bottom as in every
// question box of the toolkit, the refusal left and the consent right.
constexpr KeyPlace places[QelNumpadMM::KeyCount] = {
    { 1, 3 }, // 0
    { 0, 2 }, // 1
    { 1, 2 }, // 2
    { 2, 2 }, // 3
    { 0, 1 }, // 4
    { 1, 1 }, // 5
    { 2, 1 }, // 6
    { 0, 0 }, // 7
    { 1, 0 }, // 8
    { 2, 0 }, // 9
    { 2, 3 }, // decimal
    { 0, 3 }, // sign
    { 1, 4 }, // delete
    { 2, 4 }, // OK
    { 0, 4 }, // cancel
};

// Colours and text for one Look; lookStyles is indexed by the Look value, so its order must follow
// that of the enumerators.
struct LookStyle {
    const char* background;
    const char* stateColour;
    const char* stateText;
};

// Each state in a colour of its own, so that a glance at the display is
// enough even in sunlight: green in range, blue below, amber above, red
// refused, grey while the text is no number yet.
constexpr LookStyle lookStyles[] = {
    { "#0f3d1c", "#2fd158", "Value OK" },
    { "#12305e", "#7fb2ff", "Below minimum" },
    { "#5c3a00", "#ffb000", "Above maximum" },
    { "#5e1410", "#ff4438", "Not allowed" },
    { "#242a31", "#bfbfbf", "" },
};

// The single window handed out by instance; the two values below outlive it and are applied when a
// window is created.
QelNumpadMM* theNumpad = nullptr;
std::string numpadTitle = "qelnumpad";
bool numpadAbove = false;

Pango::FontDescription font(int points)
{
    return Pango::FontDescription("VQel Mono 3x4,DejaVu Sans,Sans Bold " + std::to_string(points));
}

} // namespace

QelNumpadMM* QelNumpadMM::instance(QelGeneralMM* context)
{
    // Without a context no window can be made, so a call with null before the first creation
    // returns null.
    if (theNumpad == nullptr && context != nullptr)
        theNumpad = new QelNumpadMM(context);
    return theNumpad;
}

void QelNumpadMM::destroy_instance()
{
    // The next instance call then builds a fresh window with the stored title and keep-above
    // setting.
    delete theNumpad;
    theNumpad = nullptr;
}

void QelNumpadMM::set_numpad_title(const std::string& title)
{
    numpadTitle = title;
    if (theNumpad != nullptr)
        theNumpad->set_title(title);
}

void QelNumpadMM::set_numpad_above(bool above)
{
    numpadAbove = above;
    if (theNumpad != nullptr)
        theNumpad->set_keep_above(above);
}

void QelNumpadMM::key_position(Key key, int& x, int& y)
{
    // Keys outside the table fall back to the place of Key0. Example: Key9 sits at column 2, row
    // 0, so x = 12 + 2 * (KeySize + 8) and y = 128.
    const KeyPlace place = places[key >= 0 && key < KeyCount ? key : Key0];
    x = Margin + place.column * (KeySize + Gap);
    y = KeysY + place.row * (KeySize + Gap);
}

QelNumpadMM::QelNumpadMM(QelGeneralMM* context)
    : QelWindowMM(context, Width, Height)
    , crossGlyph_(std::make_unique<GlyphPixmap>(GlyphPixmap::Shape::Cross, GlyphSize))
    , tickGlyph_(std::make_unique<GlyphPixmap>(GlyphPixmap::Shape::Tick, GlyphSize))
{
    set_title(numpadTitle);
    set_keep_above(numpadAbove);
    setPopupHints(*this);

    valueLabel_.modify_font(font(28));
    valueLabel_.modify_fg(Gtk::STATE_NORMAL, Gdk::Color("white"));
    valueLabel_.set_alignment(0.5, 0.5);
    valueBox_.set_size_request(InnerWidth, DisplayHeight);
    valueBox_.add(valueLabel_);
    layout_.put(valueBox_, Margin, DisplayY);

    // The limit labels share one line at half width each; the state label takes the whole width.
    for (Gtk::Label* label : { &minLabel_, &maxLabel_, &stateLabel_ }) {
        label->modify_font(font(12));
        label->modify_fg(Gtk::STATE_NORMAL, Gdk::Color("#bfbfbf"));
        label->set_size_request(InnerWidth / (label == &stateLabel_ ? 1 : 2), LineHeight);
    }
    minLabel_.set_alignment(0.0, 0.5);
    maxLabel_.set_alignment(1.0, 0.5);
    stateLabel_.set_alignment(0.5, 0.5);
    layout_.put(minLabel_, Margin, LimitsY);
    layout_.put(maxLabel_, Margin + InnerWidth / 2, LimitsY);
    layout_.put(stateLabel_, Margin, StateY);

    for (int index = 0; index < KeyCount; ++index) {
        const Key key = static_cast<Key>(index);
        keys_[key] = std::make_unique<QelButtonMM2>(context, KeySize);
        QelButtonMM2& button = *keys_[key];
        if (key == KeyOk) {
            button.set_image(tickGlyph_->pixmap(), tickGlyph_->mask());
        } else if (key == KeyCancel) {
            button.set_image(crossGlyph_->pixmap(), crossGlyph_->mask());
        } else {
            // The digit faces come from char arithmetic, so Key0 to Key9 must be the values 0 to
            // 9, as places also assumes.
            const std::string text = key <= Key9 ? std::string(1, char('0' + key))
                : key == KeyDecimal              ? std::string(".")
                : key == KeySign                 ? std::string("+/-")
                                                 : std::string("DEL");
            faces_[key] = std::make_unique<NumpadKeyFace>(text, FaceSize, FaceFont);
            button.set_image(faces_[key]->pixmap(), faces_[key]->mask());
        }
        int x = 0, y = 0;
        key_position(key, x, y);
        layout_.put(button, x, y);
        // Each handler captures its key, so onKey needs no lookup of the button.
        button.signal_clicked().connect([this, key](QelButtonMM2*) { onKey(key); });
    }

    add(layout_);
    layout_.show_all();
    // The decimal and sign keys start disabled, and the display starts empty in the Ok state.
    set_enable_dec(false);
    set_enable_pm(false);
    set_value(std::string());
}

QelNumpadMM::~QelNumpadMM() = default;

void QelNumpadMM::set_use_comma(bool useComma)
{
    if (useComma == useComma_)
        return;
    useComma_ = useComma;
    // Separators already typed switch to the new one: with a comma, 3.5 becomes 3,5.
    std::replace(text_.begin(), text_.end(), useComma ? '.' : ',', separator());
    // The key shows the separator that it types.
    faces_[KeyDecimal]
        = std::make_unique<NumpadKeyFace>(std::string(1, separator()), FaceSize, FaceFont);
    keys_[KeyDecimal]->set_image(faces_[KeyDecimal]->pixmap(), faces_[KeyDecimal]->mask());
    showText();
}

void QelNumpadMM::set_max_length(int length) { maxLength_ = std::max(length, 1); }

void QelNumpadMM::set_value(const std::string& text)
{
    text_ = text;
    // A non-empty preset is marked fresh so the next digit or separator replaces it; setting a
    // value emits no entryChanged_.
    fresh_ = !text_.empty();
    state_ = State::Ok;
    entryEnabled_ = true;
    showText();
    showLook();
}

void QelNumpadMM::set_limits(const std::string& minText, const std::string& maxText)
{
    // Only the labels change; nothing is checked here, since range comes back from the owner
    // through set_value_low and set_value_high.
    minLabel_.set_text("Min " + minText);
    maxLabel_.set_text("Max " + maxText);
}

void QelNumpadMM::set_enable_dec(bool enable)
{
    decEnabled_ = enable;
    keys_[KeyDecimal]->set_enabled(enable);
}

void QelNumpadMM::set_enable_pm(bool enable)
{
    pmEnabled_ = enable;
    keys_[KeySign]->set_enabled(enable);
}

void QelNumpadMM::set_enable_entry(bool enable)
{
    entryEnabled_ = enable;
    showLook();
}

void QelNumpadMM::set_value_low()
{
    // Each state setter also re-enables entry, so a reply from the owner ends an Incomplete look.
    state_ = State::Low;
    entryEnabled_ = true;
    showLook();
}

void QelNumpadMM::set_value_high()
{
    state_ = State::High;
    entryEnabled_ = true;
    showLook();
}

void QelNumpadMM::set_value_invalid()
{
    state_ = State::Invalid;
    entryEnabled_ = true;
    showLook();
}

void QelNumpadMM::set_value_ok()
{
    state_ = State::Ok;
    entryEnabled_ = true;
    showLook();
}

QelNumpadMM::Look QelNumpadMM::get_look() const
{
    // A disabled entry shows as Incomplete whatever the state, which also keeps OK disabled.
    if (!entryEnabled_)
        return Look::Incomplete;
    switch (state_) {
    case State::Ok:
        return Look::Ok;
    case State::Low:
        return Look::Low;
    case State::High:
        return Look::High;
    case State::Invalid:
        return Look::Invalid;
    }
    return Look::Invalid;
}

void QelNumpadMM::onKey(Key key)
{
    switch (key) {
    case Key0:
    case Key1:
    case Key2:
    case Key3:
    case Key4:
    case Key5:
    case Key6:
    case Key7:
    case Key8:
    case Key9:
        typeDigit(key - Key0);
        break;
    case KeyDecimal:
        typeDecimal();
        break;
    case KeySign:
        changeSign();
        break;
    case KeyDelete:
        deleteLast();
        break;
    case KeyOk:
        confirm();
        break;
    case KeyCancel:
        cancel();
        break;
    case KeyCount:
        break;
    }
}

void QelNumpadMM::typeDigit(int digit)
{
    if (fresh_) {
        text_.clear();
        fresh_ = false;
    }
    // No leading zeros: a 0 on its own is replaced by the next digit.
    if (text_ == "0")
        text_.clear();
    else if (text_ == "-0")
        text_ = "-";
    // Example: after 0, typing 5 gives 5, and after -0 it gives -5; at the length limit the digit
    // is dropped, yet entryChanged_ is still emitted.
    if (length() < maxLength_)
        text_ += char('0' + digit);
    showText();
    emitEntryChanged();
}

void QelNumpadMM::typeDecimal()
{
    if (!decEnabled_)
        return;
    if (fresh_) {
        text_.clear();
        fresh_ = false;
    }
    // A second separator is ignored; an empty text or a lone minus gets a 0 first, so - becomes
    // -0., and the result is kept only if it fits maxLength_ counting every character.
    if (text_.find(separator()) == std::string::npos) {
        std::string typed = text_;
        if (typed.empty() || typed == "-")
            typed += '0';
        typed += separator();
        if (static_cast<int>(typed.size()) <= maxLength_)
            text_ = typed;
    }
    showText();
    emitEntryChanged();
}

void QelNumpadMM::changeSign()
{
    if (!pmEnabled_)
        return;
    // The sign applies to the preset value too; it is kept, not replaced.
    fresh_ = false;
    // A leading minus is removed, otherwise one is added if the length allows.
    if (!text_.empty() && text_[0] == '-')
        text_.erase(0, 1);
    else if (length() < maxLength_)
        text_.insert(0, 1, '-');
    showText();
    // changeSign_ fires before entryChanged_.
    changeSign_.emit();
    emitEntryChanged();
}

void QelNumpadMM::deleteLast()
{
    fresh_ = false;
    if (!text_.empty())
        text_.pop_back();
    showText();
    emitEntryChanged();
}

void QelNumpadMM::confirm()
{
    // OK does nothing unless the look is Ok.
    if (get_look() != Look::Ok)
        return;
    // A copy: the owner may preset a new text from its handler.
    const std::string text = text_;
    okClicked_.emit(text);
    if (get_visible())
        hide();
}

void QelNumpadMM::cancel()
{
    cancelClicked_.emit();
    if (get_visible())
        hide();
}

bool QelNumpadMM::on_delete_event(GdkEventAny*)
{
    // Closing the window is a cancel; the window itself stays for next time.
    cancel();
    // Returning true stops GTK from destroying the window, so the pointer kept for instance stays
    // valid.
    return true;
}

void QelNumpadMM::emitEntryChanged()
{
    // Handlers receive a copy that stays as it was even if they call set_value.
    const std::string text = text_;
    entryChanged_.emit(text);
}

void QelNumpadMM::showText()
{
    if (fresh_) {
        // The preset value looks selected: the next digit replaces it.
        valueLabel_.set_markup("<span background=\"#ffb000\" foreground=\"#14110a\">"
            + Glib::Markup::escape_text(text_) + "</span>");
    } else {
        valueLabel_.set_text(text_);
    }
}

void QelNumpadMM::showLook()
{
    const LookStyle& style = lookStyles[static_cast<int>(get_look())];
    valueBox_.modify_bg(Gtk::STATE_NORMAL, Gdk::Color(style.background));
    stateLabel_.modify_fg(Gtk::STATE_NORMAL, Gdk::Color(style.stateColour));
    stateLabel_.set_text(style.stateText);
    // The OK key follows the look, and confirm checks the look again.
    keys_[KeyOk]->set_enabled(get_look() == Look::Ok);
}

bool QelNumpadMM::on_expose_event(GdkEventExpose* event)
{
    const bool handled = QelWindowMM::on_expose_event(event);
    // The frame is drawn after the base handler so that it lies over the keys.
    drawPopupFrame(*this, event);
    return handled;
}

} // namespace QelK
