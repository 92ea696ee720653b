/*
 * Drives the ALSA simple mixer's "PCM" playback and "Capture" elements and keeps the operator's
 * values in two files. SoundConfigInit creates the single state record, soundEdit. It opens
 * hw:<card>, binds one mixerHandlers set per direction so that alsaGetVolume and alsaSetVolume
 * serve both, reads the current volumes, and then replays the saved values. That replay goes
 * through SoundAdjust*Volume, which requires soundEdit to be set already. Each adjust call updates
 * the record, sets the mixer, runs alsactl store and sync, and rewrites only its own file.
 * SoundConfigureDestroy closes the mixer and nulls the record, after which every adjust call
 * returns at once.
 */
#include "display/SoundVolume.h"

#include "system/ShellCommand.h"
#include "system/SystemPath.h"
#include "system/ValueFile.h"

#include <glib.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace dorovozez {
namespace {

const char* const playbackFile = "/mnt/data/dorovozez/sound_playback";
const char* const captureFile = "/mnt/data/dorovozez/sound_capture";

// The only state record. Null means sound is off, and every public entry point checks it first.
T_SoundEdit* soundEdit = nullptr;

// A default mixerHandlers fails this check, for example when no "PCM" element was found, so a
// playback change then leaves the mixer alone and also skips alsactl store.
bool handlersUsable(const mixerHandlers* h)
{
    return h != nullptr && h->elem != nullptr && h->getVolume != nullptr && h->setVolume != nullptr
        && h->isMono != nullptr && h->hasSwitch != nullptr && h->hasSwitchJoined != nullptr
        && h->setSwitch != nullptr;
}

// Binds the playback side of the ALSA selem functions; captureHandlersFor below binds the matching
// capture side.
mixerHandlers playbackHandlersFor(snd_mixer_elem_t* elem)
{
    mixerHandlers h;
    h.elem = elem;
    h.getVolume = snd_mixer_selem_get_playback_volume;
    h.setVolume = snd_mixer_selem_set_playback_volume;
    h.isMono = snd_mixer_selem_is_playback_mono;
    h.hasSwitch = snd_mixer_selem_has_playback_switch;
    h.hasSwitchJoined = snd_mixer_selem_has_playback_switch_joined;
    h.setSwitch = snd_mixer_selem_set_playback_switch;
    return h;
}

mixerHandlers captureHandlersFor(snd_mixer_elem_t* elem)
{
    mixerHandlers h;
    h.elem = elem;
    h.getVolume = snd_mixer_selem_get_capture_volume;
    h.setVolume = snd_mixer_selem_set_capture_volume;
    h.isMono = snd_mixer_selem_is_capture_mono;
    h.hasSwitch = snd_mixer_selem_has_capture_switch;
    h.hasSwitchJoined = snd_mixer_selem_has_capture_switch_joined;
    h.setSwitch = snd_mixer_selem_set_capture_switch;
    return h;
}

// Returns the first negative ALSA error. *mixer can already be open when a later step fails; it is
// stored in the state, so SoundConfigureDestroy closes it.
int alsaGetMixer(snd_mixer_t** mixer, int card)
{
    int err = snd_mixer_open(mixer, 0);
    if (err < 0)
        return err;
    // Card 0 gives the device name "hw:0".
    gchar* device = g_strdup_printf("hw:%i", card);
    err = snd_mixer_attach(*mixer, device);
    g_free(device);
    if (err < 0)
        return err;
    err = snd_mixer_selem_register(*mixer, nullptr, nullptr);
    if (err < 0)
        return err;
    return snd_mixer_load(*mixer);
}

snd_mixer_elem_t* alsaGetMixerElem(snd_mixer_t* mixer, const char* name)
{
    snd_mixer_selem_id_t* id = nullptr;
    // The id lives on this function's stack, so it is used only here. The lookup is by name at
    // index 0 and yields null when the mixer has no such element.
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_index(id, 0);
    snd_mixer_selem_id_set_name(id, name);
    return snd_mixer_find_selem(mixer, id);
}

// Opens the mixer and finds both elements; negative on a failure that
// disables sound. A card without "PCM" still has a usable line-in.
int alsaSetupMixer(T_SoundEdit* state)
{
    const int err = alsaGetMixer(&state->mixer, state->card);
    if (err < 0)
        return err;

    if (snd_mixer_elem_t* pcm = alsaGetMixerElem(state->mixer, "PCM")) {
        state->playbackHandlers = playbackHandlersFor(pcm);
        // With the range set to 0..100, a percentage is passed to the mixer unscaled.
        snd_mixer_selem_set_playback_volume_range(pcm, 0, 100);
        snd_mixer_selem_set_playback_switch(pcm, SND_MIXER_SCHN_FRONT_LEFT, 1);
    }

    snd_mixer_elem_t* capture = alsaGetMixerElem(state->mixer, "Capture");
    if (capture == nullptr)
        return -ENOENT;
    long min = 0;
    long max = 0;
    // The hardware range is read before it is replaced by 0..100. A maximum of 0 means no usable
    // capture volume, so the function returns -ERANGE and captureHandlers stays unset.
    snd_mixer_selem_get_capture_volume_range(capture, &min, &max);
    snd_mixer_selem_set_capture_volume_range(capture, 0, 100);
    snd_mixer_selem_set_playback_switch(capture, SND_MIXER_SCHN_FRONT_LEFT, 0);
    if (max == 0)
        return -ERANGE;
    state->captureHandlers = captureHandlersFor(capture);
    return 0;
}

// The file's first line as a decimal number (text that is not a number is
// 0); false when there is no line to read, so that an empty file leaves the
// mixer's volume alone.
bool readSavedValue(const char* terminalPath, int* value)
{
    std::string line;
    if (readValueLine(systemPath(terminalPath), line, 99) != ValueFileRead::Line)
        return false;
    // Examples: "42abc" gives 42, "abc" gives 0, and a value beyond int range clamps to INT_MIN or
    // INT_MAX.
    const long parsed = std::strtol(line.c_str(), nullptr, 10);
    *value = static_cast<int>(std::clamp<long>(parsed, INT_MIN, INT_MAX));
    return true;
}

// Capture is applied before playback. Each value found is applied through the public adjust
// functions, which also write it back to its file. A missing value keeps what the mixer reported
// at init.
void loadSavedValues(T_SoundEdit* state)
{
    int value = 0;
    if (readSavedValue(captureFile, &value)) {
        state->capture = value;
        SoundAdjustCaptureVolume(value);
    }
    if (readSavedValue(playbackFile, &value)) {
        state->playback = value;
        SoundAdjustPlaybackVolume(value);
    }
    ::sync();
}

} // namespace

int alsaGetVolume(const mixerHandlers* handlers, snd_mixer_t* mixer, unsigned* l, unsigned* r)
{
    if (mixer == nullptr || handlers == nullptr || handlers->elem == nullptr
        || handlers->getVolume == nullptr)
        return -1;
    // Pending events are handled first, so the values read include changes made outside this
    // process.
    snd_mixer_handle_events(mixer);
    long left = 0;
    long right = 0;
    handlers->getVolume(handlers->elem, SND_MIXER_SCHN_FRONT_LEFT, &left);
    handlers->getVolume(handlers->elem, SND_MIXER_SCHN_FRONT_RIGHT, &right);
    *l = static_cast<unsigned>(left);
    *r = static_cast<unsigned>(right);
    return 0;
}

void alsaSetVolume(const mixerHandlers* handlers, unsigned l, unsigned r)
{
    if (!handlersUsable(handlers))
        return;
    snd_mixer_elem_t* elem = handlers->elem;
    // A mono element gets one setting: with l 30 and r 70 it gets 70.
    if (!handlers->isMono(elem)) {
        handlers->setVolume(elem, SND_MIXER_SCHN_FRONT_LEFT, l);
        handlers->setVolume(elem, SND_MIXER_SCHN_FRONT_RIGHT, r);
    } else {
        handlers->setVolume(elem, SND_MIXER_SCHN_FRONT_LEFT, std::max(l, r));
    }
    // Volume 0 also mutes the channel.
    if (handlers->hasSwitch(elem)) {
        // The switch gets l != 0, so 0 mutes a channel and any other value unmutes it.
        std::printf("unmuted left: %d unmuted right: %d\n", l != 0, r != 0);
        handlers->setSwitch(elem, SND_MIXER_SCHN_FRONT_LEFT, l != 0);
        handlers->setSwitch(elem, SND_MIXER_SCHN_FRONT_RIGHT, r != 0);
    }
    // The stored state is what the sound card gets at the next boot.
    const CommandResult store = runCommand({ "sudo", "alsactl", "store" });
    std::printf("sudo alsactl store; returned: %d\n", store.exitStatus);
    const CommandResult synced = runCommand({ "sync" });
    std::printf("sync; returned: %d\n", synced.exitStatus);
}

void saveValueToFile(int playback, int capture)
{
    // One flush after both files.
    if (playback >= 0)
        writeValueFile(systemPath(playbackFile), std::to_string(playback), FlushAfterWrite::No);
    if (capture >= 0)
        writeValueFile(systemPath(captureFile), std::to_string(capture), FlushAfterWrite::No);
    ::sync();
}

void SoundConfigInit()
{
    // Releasing the old record first means a repeated init, one per page build, leaves only one
    // mixer open.
    SoundConfigureDestroy();

    // If allocation fails, soundEdit stays null after the release above, so sound stays off.
    T_SoundEdit* state = new (std::nothrow) T_SoundEdit();
    if (state == nullptr)
        return;
    // Applying the saved values goes through the module's own entry points.
    soundEdit = state;

    // On failure, SoundConfigureDestroy closes any mixer opened so far and nulls soundEdit.
    if (alsaSetupMixer(state) < 0) {
        SoundConfigureDestroy();
        std::printf("alsa stuff disabled...\n");
        std::fflush(stdout);
        return;
    }

    unsigned l = 0;
    unsigned r = 0;
    // Only the left channel is kept. A saved file read next replaces it.
    if (alsaGetVolume(&state->playbackHandlers, state->mixer, &l, &r) == 0)
        state->playback = static_cast<int>(l);
    if (alsaGetVolume(&state->captureHandlers, state->mixer, &l, &r) == 0)
        state->capture = static_cast<int>(l);

    loadSavedValues(state);
}

void SoundConfigureDestroy()
{
    if (soundEdit == nullptr)
        return;
    // Closing, not only freeing the elements: the control device stays open
    // otherwise, one more each time the page is built.
    if (soundEdit->mixer != nullptr)
        snd_mixer_close(soundEdit->mixer);
    delete soundEdit;
    soundEdit = nullptr;
}

const T_SoundEdit* SoundGetState() { return soundEdit; }

void SoundAdjustPlaybackVolume(int _val)
{
    T_SoundEdit* state = soundEdit;
    if (state == nullptr)
        return;
    // 1..99 become 40..99, 0 stays silence and 100 stays full volume.
    const int mapped = (_val >= 1 && _val <= 99) ? 40 + (6 * _val) / 10 : _val;
    // The record and the file keep the operator's 50 while the mixer gets 70.
    state->playback = _val;
    alsaSetVolume(
        &state->playbackHandlers, static_cast<unsigned>(mapped), static_cast<unsigned>(mapped));
    saveValueToFile(_val, -1);
}

void SoundAdjustCaptureVolume(int _val)
{
    T_SoundEdit* state = soundEdit;
    if (state == nullptr)
        return;
    state->capture = _val;
    alsaSetVolume(
        &state->captureHandlers, static_cast<unsigned>(_val), static_cast<unsigned>(_val));
    // Passing -1 leaves the playback file as it is.
    saveValueToFile(-1, state->capture);
}

} // namespace dorovozez
