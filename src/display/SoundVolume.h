// Speaker and line-in volume of the terminal's sound card.
//
// Sets the playback ("PCM") and capture ("Capture") volumes of card hw:0
// through the ALSA simple mixer, as percentages 0 to 100, keeps the
// operator's values in /mnt/data/dorovozez/sound_playback and sound_capture
// so that they survive a restart, and has the mixer state stored with
// "sudo alsactl store" after every change.
//
// One process-wide state record, created by SoundConfigInit and released by
// SoundConfigureDestroy; it is null when sound is unavailable, and then
// every volume change does nothing.
#pragma once

#include <alsa/asoundlib.h>

namespace dorovozez {

// One direction of a mixer element with the ALSA functions that act on it,
// so that the same code serves playback and capture. Unusable (a volume set
// through it does nothing) when the element or any function is missing.
struct mixerHandlers {
    snd_mixer_elem_t* elem = nullptr;
    int (*getVolume)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t, long*) = nullptr;
    int (*setVolume)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t, long) = nullptr;
    int (*isMono)(snd_mixer_elem_t*) = nullptr;
    int (*hasSwitch)(snd_mixer_elem_t*) = nullptr;
    int (*hasSwitchJoined)(snd_mixer_elem_t*) = nullptr;
    int (*setSwitch)(snd_mixer_elem_t*, snd_mixer_selem_channel_id_t, int) = nullptr;
};

struct T_SoundEdit {
    int playback = 0; // speaker value as the operator set it, 0 to 100
    int capture = 0; // line-in value, 0 to 100
    snd_mixer_t* mixer = nullptr;
    int card = 0; // the device is hw:<card>
    mixerHandlers playbackHandlers; // "PCM"
    mixerHandlers captureHandlers; // "Capture"
};

// Opens the mixer of hw:0, finds its elements and applies the saved values.
// When the mixer or its "Capture" element is unusable, sound stays disabled
// ("alsa stuff disabled..." on standard output) and the state stays null.
// An existing state is released first.
void SoundConfigInit();

// Closes the mixer and releases the state. Without a state nothing happens.
void SoundConfigureDestroy();

// The state, or null when sound is unavailable. The page reads playback and
// capture from it.
const T_SoundEdit* SoundGetState();

// Speaker value from the page. Every setting between silence and full
// volume reaches the mixer stretched into 40..100; the file keeps the
// operator's value.
void SoundAdjustPlaybackVolume(int _val);

// Line-in value from the page, applied unchanged.
void SoundAdjustCaptureVolume(int _val);

// Sets both channels (a mono element gets the larger value), mutes a
// channel set to 0 and unmutes the others, then stores the mixer state.
void alsaSetVolume(const mixerHandlers* handlers, unsigned l, unsigned r);

// Reads both channels after handling the mixer's pending events; -1 when
// the element or the mixer is missing.
int alsaGetVolume(const mixerHandlers* handlers, snd_mixer_t* mixer, unsigned* l, unsigned* r);

// Writes each value that is not negative to its file, then syncs.
void saveValueToFile(int playback, int capture);

} // namespace dorovozez
