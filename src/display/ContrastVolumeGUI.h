// The screen and sound page (the first notebook tab).
//
// Four sliders stacked top to bottom: day brightness (sun), night
// brightness (moon), line-in volume (microphone) and speaker volume. The
// brightness sliders show ten times the backlight value (7 shows as 70%). A
// tap on the sun or the moon icon steps the brightness mode automatic ->
// day -> night -> automatic; the icons show which side is in force.
//
// The page owns the backlight and sound modules' states for its life: it
// starts both when it is built (applying the saved values to the hardware
// once more) and releases both, the backlight's one-second lighting poll
// included, when it goes. Only one page may exist at a time, since both
// modules keep one process-wide state.
#pragma once

#include "display/Backlight.h"
#include "widgets/Slider.h"

#include <gtkmm/box.h>
#include <gtkmm/fixed.h>

namespace QelK {
class QelGeneralMM;
}

namespace dorovozez {

class ContrastVolumeGUI : public Gtk::Fixed {
public:
    // lightingPollMs: how often the backlight follows the lighting flag
    // (tests pass a short one).
    explicit ContrastVolumeGUI(
        QelK::QelGeneralMM* context, unsigned lightingPollMs = ScreenPollIntervalMs);
    ~ContrastVolumeGUI() override;
    ContrastVolumeGUI(const ContrastVolumeGUI&) = delete;
    ContrastVolumeGUI& operator=(const ContrastVolumeGUI&) = delete;

    // The sliders, for tests and layout checks.
    slider& sun_slider() { return sunSlider; }
    slider& moon_slider() { return moonSlider; }
    slider& mic_slider() { return micSlider; }
    slider& speaker_slider() { return speakerSlider; }

protected:
    void on_contrast_slide();
    void on_contrastmoon_slide();
    void on_lineIn_slide();
    void on_speaker_slide();
    void on_mode_icon_released();

private:
    // Runs one brightness side's change with that slider's buttons held off.
    void adjust_brightness(slider& side, int& backlightValue);

    slider micSlider;
    slider speakerSlider;
    slider sunSlider;
    slider moonSlider;
    Gtk::VBox box;
    QelK::QelGeneralMM* context;
    int sun = 0; // backlight scale 0..10
    int moon = 0;
};

} // namespace dorovozez
