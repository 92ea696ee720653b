/* The simulated sound card of the tests and the desktop simulator: an ALSA
 * external control plugin that alsa-lib loads in place of a kernel card.
 *
 * The card's controls come from the file named by DOROVOZEZ_SIMULATED_CARD, one
 * control a line:
 *
 *     name;int|bool;channels;min;max;value[,value]
 *
 * e.g. "PCM Playback Volume;int;2;0;100;60,60". Without the variable the
 * card does not exist and opening it fails with -ENODEV.
 *
 * The card records what alsa-lib really writes: after every write,
 * "<card file>.state" holds the current value of every control
 * ("name=v0,v1", one a line), and "<card file>.log" gets one line per write
 * that changed something, plus "open" and "close".
 */
#include <alsa/asoundlib.h>
#include <alsa/control_external.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* At most eight controls per card file; a ninth control line makes testcard_load fail the whole
   open with -ENOSPC. */
#define TESTCARD_MAX_CONTROLS 8
#define TESTCARD_MAX_CHANNELS 2

struct testcard_control {
    char name[44]; /* the kernel's limit for a control name */
    /* Nonzero only when the type field reads exactly "bool"; every other type word makes an
       integer control. */
    int isBoolean;
    unsigned int channels;
    long min;
    long max;
    long value[TESTCARD_MAX_CHANNELS];
};

struct testcard {
    /* Handed to snd_ctl_ext_create; its private_data points back at this struct, which is how
       every callback finds the controls. */
    snd_ctl_ext_t ext;
    struct testcard_control controls[TESTCARD_MAX_CONTROLS];
    unsigned int count;
    char statePath[4096];
    char logPath[4096];
    /* The read end becomes the ext poll_fd; nothing in this file writes to the pipe, so it never
       turns readable. */
    int eventPipe[2];
};

/* Renders "name=v0" or "name=v0,v1", the form both the state file and the log use; e.g. two
   channels at 60 give "PCM Playback Volume=60,60". */
static void testcard_format(const struct testcard_control* control, char* text, size_t size)
{
    if (control->channels > 1)
        snprintf(text, size, "%s=%ld,%ld", control->name, control->value[0], control->value[1]);
    else
        snprintf(text, size, "%s=%ld", control->name, control->value[0]);
}

/* Opens, appends and closes for each line, so every line reaches the file at once; a log that
   cannot be opened is silently skipped. */
static void testcard_log(const struct testcard* card, const char* line)
{
    FILE* log = fopen(card->logPath, "a");
    if (log == NULL)
        return;
    fprintf(log, "%s\n", line);
    fclose(log);
}

static void testcard_save_state(const struct testcard* card)
{
    char temporary[4200];
    /* Writes the whole state to a side file and renames it over the old one, so a reader sees the
       previous or the new state, never a half-written one. */
    snprintf(temporary, sizeof temporary, "%s.new", card->statePath);
    FILE* state = fopen(temporary, "w");
    if (state == NULL)
        return;
    for (unsigned int i = 0; i < card->count; ++i) {
        char line[128];
        testcard_format(&card->controls[i], line, sizeof line);
        fprintf(state, "%s\n", line);
    }
    fclose(state);
    rename(temporary, card->statePath);
}

static int testcard_parse_line(char* line, struct testcard_control* control)
{
    char* fields[6];
    char* rest = line;
    /* Needs at least six ';'-separated fields; fewer returns -EINVAL, and anything after the sixth
       ';' is dropped. */
    for (int i = 0; i < 6; ++i) {
        fields[i] = strsep(&rest, ";");
        if (fields[i] == NULL)
            return -EINVAL;
    }
    /* Clears the slot first, so the name is terminated and anything the line does not set is 0. */
    memset(control, 0, sizeof *control);
    snprintf(control->name, sizeof control->name, "%s", fields[0]);
    control->isBoolean = strcmp(fields[1], "bool") == 0;
    control->channels = (unsigned int)strtoul(fields[2], NULL, 10);
    if (control->channels < 1 || control->channels > TESTCARD_MAX_CHANNELS)
        return -EINVAL;
    /* min and max are stored as given; the values are not clamped to them. */
    control->min = strtol(fields[3], NULL, 10);
    control->max = strtol(fields[4], NULL, 10);
    char* values = fields[5];
    /* A channel with no value of its own repeats channel 0: "60" on a two-channel control gives
       60,60, while "60,40" gives 60,40. */
    for (unsigned int c = 0; c < control->channels; ++c) {
        char* value = strsep(&values, ",");
        control->value[c] = value != NULL ? strtol(value, NULL, 10) : control->value[0];
    }
    return 0;
}

static int testcard_load(struct testcard* card, const char* path)
{
    FILE* file = fopen(path, "r");
    if (file == NULL)
        return -ENODEV;
    char line[256];
    int err = 0;
    /* Stops at the first error, so one bad line fails the whole card. */
    while (err == 0 && fgets(line, sizeof line, file) != NULL) {
        line[strcspn(line, "\r\n")] = '\0';
        if (line[0] == '\0' || line[0] == '#')
            continue;
        /* count is advanced before parsing, which does not matter on failure because any error
           discards the whole card. */
        if (card->count == TESTCARD_MAX_CONTROLS)
            err = -ENOSPC;
        else
            err = testcard_parse_line(line, &card->controls[card->count++]);
    }
    fclose(file);
    return err;
}

/* Called when the handle is closed; it logs before freeing because logPath lives inside the card. */
static void testcard_close(snd_ctl_ext_t* ext)
{
    struct testcard* card = ext->private_data;
    testcard_log(card, "close");
    close(card->eventPipe[0]);
    close(card->eventPipe[1]);
    free(card);
}

static int testcard_elem_count(snd_ctl_ext_t* ext)
{
    const struct testcard* card = ext->private_data;
    return (int)card->count;
}

/* Lists controls by their position in the card file; only interface and name are set, so controls
   are told apart by name alone. */
static int testcard_elem_list(snd_ctl_ext_t* ext, unsigned int offset, snd_ctl_elem_id_t* id)
{
    const struct testcard* card = ext->private_data;
    if (offset >= card->count)
        return -EINVAL;
    snd_ctl_elem_id_set_interface(id, SND_CTL_ELEM_IFACE_MIXER);
    snd_ctl_elem_id_set_name(id, card->controls[offset].name);
    return 0;
}

/* Looks a control up by name and uses its array index as the key the other callbacks receive;
   duplicate names resolve to the first. */
static snd_ctl_ext_key_t testcard_find_elem(snd_ctl_ext_t* ext, const snd_ctl_elem_id_t* id)
{
    const struct testcard* card = ext->private_data;
    const char* name = snd_ctl_elem_id_get_name(id);
    for (unsigned int i = 0; i < card->count; ++i)
        if (strcmp(card->controls[i].name, name) == 0)
            return i;
    return SND_CTL_EXT_KEY_NOT_FOUND;
}

static int testcard_get_attribute(
    snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, int* type, unsigned int* acc, unsigned int* count)
{
    const struct testcard* card = ext->private_data;
    if (key >= card->count)
        return -EINVAL;
    *type = card->controls[key].isBoolean ? SND_CTL_ELEM_TYPE_BOOLEAN : SND_CTL_ELEM_TYPE_INTEGER;
    *acc = SND_CTL_EXT_ACCESS_READWRITE;
    *count = card->controls[key].channels;
    return 0;
}

/* A step of 0 lets any value between min and max be written. */
static int testcard_get_integer_info(
    snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* imin, long* imax, long* istep)
{
    const struct testcard* card = ext->private_data;
    if (key >= card->count)
        return -EINVAL;
    *imin = card->controls[key].min;
    *imax = card->controls[key].max;
    *istep = 0;
    return 0;
}

static int testcard_read_integer(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* value)
{
    const struct testcard* card = ext->private_data;
    if (key >= card->count)
        return -EINVAL;
    for (unsigned int c = 0; c < card->controls[key].channels; ++c)
        value[c] = card->controls[key].value[c];
    return 0;
}

/* Stores every channel and rewrites the state file even when nothing changed; the line is logged
   and 1 returned only on a change, else 0. */
static int testcard_write_integer(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* value)
{
    struct testcard* card = ext->private_data;
    if (key >= card->count)
        return -EINVAL;
    struct testcard_control* control = &card->controls[key];
    int changed = 0;
    for (unsigned int c = 0; c < control->channels; ++c) {
        /* Compared before storing, so writing the same values back counts as no change. */
        changed |= control->value[c] != value[c];
        control->value[c] = value[c];
    }
    testcard_save_state(card);
    if (changed) {
        char line[128];
        testcard_format(control, line, sizeof line);
        testcard_log(card, line);
    }
    return changed;
}

/* No events are ever reported: -EAGAIN tells alsa-lib the queue is empty. */
static int testcard_read_event(snd_ctl_ext_t* ext, snd_ctl_elem_id_t* id, unsigned int* event_mask)
{
    (void)ext;
    (void)id;
    (void)event_mask;
    return -EAGAIN;
}

static const snd_ctl_ext_callback_t testcard_callback = {
    .close = testcard_close,
    .elem_count = testcard_elem_count,
    .elem_list = testcard_elem_list,
    .find_elem = testcard_find_elem,
    .get_attribute = testcard_get_attribute,
    .get_integer_info = testcard_get_integer_info,
    .read_integer = testcard_read_integer,
    .write_integer = testcard_write_integer,
    .read_event = testcard_read_event,
};

/* Entry point alsa-lib calls when a configuration opens this plugin; on any failure it frees what
   it built and returns a negative errno. */
SND_CTL_PLUGIN_DEFINE_FUNC(dorovozez_testcard)
{
    (void)root;
    (void)conf;
    const char* path = getenv("DOROVOZEZ_SIMULATED_CARD");
    if (path == NULL || path[0] == '\0')
        return -ENODEV;

    struct testcard* card = calloc(1, sizeof *card);
    if (card == NULL)
        return -ENOMEM;
    int err = testcard_load(card, path);
    if (err < 0) {
        free(card);
        return err;
    }
    snprintf(card->statePath, sizeof card->statePath, "%s.state", path);
    snprintf(card->logPath, sizeof card->logPath, "%s.log", path);
    if (pipe(card->eventPipe) != 0) {
        free(card);
        return -errno;
    }

    card->ext.version = SND_CTL_EXT_VERSION;
    card->ext.card_idx = 0;
    snprintf(card->ext.id, sizeof card->ext.id, "TestCard");
    snprintf(card->ext.driver, sizeof card->ext.driver, "dorovozez");
    snprintf(card->ext.name, sizeof card->ext.name, "Test card");
    snprintf(card->ext.longname, sizeof card->ext.longname, "Test card of the dorovozez tests");
    snprintf(card->ext.mixername, sizeof card->ext.mixername, "Test mixer");
    card->ext.poll_fd = card->eventPipe[0];
    card->ext.callback = &testcard_callback;
    card->ext.private_data = card;

    /* Once this succeeds the close callback owns the card and frees it; before that, each failure
       path frees it here. */
    err = snd_ctl_ext_create(&card->ext, name, mode);
    if (err < 0) {
        close(card->eventPipe[0]);
        close(card->eventPipe[1]);
        free(card);
        return err;
    }
    /* Writes the initial state at open, so the state file exists before the first write. */
    testcard_save_state(card);
    testcard_log(card, "open");
    *handlep = card->ext.handle;
    return 0;
}

SND_CTL_PLUGIN_SYMBOL(dorovozez_testcard);
