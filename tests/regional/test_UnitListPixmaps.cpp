/*
 * Tests that UnitListPixmaps puts each list image in its slot, in the order of the names below,
 * for both the new and the classic unit screens, and that unreadable images are reported. Each
 * test writes tiny XPM files into a sandbox root and builds a context. It then loads the images
 * and compares the slots with what the context hands out for each file path, or checks the printed
 * report, the missing count and which slots are null.
 */
#include "regional/UnitListPixmaps.h"

#include "harness/SandboxRoot.h"

#include <gtest/gtest.h>
#include <qeltoolkit/QelGeneralMM.h>

#include <array>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

using dorovozez::UnitListPixmaps;

namespace {

// Path inside the sandbox root; sandbox.path turns it into the real location.
const std::string pixmapDirectory = "/usr/share/dorovozez/pixmaps/";

// Slot order for the new screen: metric, imperial and US as normal looks, then the same three
// selected.
const std::vector<std::string> newSystemFiles { "units_metric_not_selected.xpm",
    "units_imperial_not_selected.xpm", "units_us_not_selected.xpm", "units_metric_selected.xpm",
    "units_imperial_selected.xpm", "units_us_selected.xpm" };
const std::vector<std::string> classicSystemFiles { "list_metric.xpm", "list_imperial.xpm",
    "list_us.xpm", "list_metric_selected.xpm", "list_imperial_selected.xpm",
    "list_us_selected.xpm" };
// Twenty names in slot order: comma and point, then 24 and 12 hours, each normal then selected,
// then six date formats normal and six selected.
const std::vector<std::string> formatFiles { "list_comma.xpm", "list_point.xpm",
    "list_comma_selected.xpm", "list_point_selected.xpm", "list_24.xpm", "list_12.xpm",
    "list_24_selected.xpm", "list_12_selected.xpm", "list_DDMMYYYY.xpm", "list_DDYYYYMM.xpm",
    "list_MMYYYYDD.xpm", "list_MMDDYYYY.xpm", "list_YYYYMMDD.xpm", "list_YYYYDDMM.xpm",
    "list_DDMMYYYY_selected.xpm", "list_DDYYYYMM_selected.xpm", "list_MMYYYYDD_selected.xpm",
    "list_MMDDYYYY_selected.xpm", "list_YYYYMMDD_selected.xpm", "list_YYYYDDMM_selected.xpm" };

// A tiny valid image; which file a slot got is told by the context's cache.
void writeImage(testing_harness::SandboxRoot& sandbox, const std::string& name)
{
    sandbox.writeFile(pixmapDirectory + name,
        "/* XPM */\nstatic char *image[] = {\n\"2 2 1 1\",\n\". c "
        "#FFB000\",\n\"..\",\n\"..\"\n};\n");
}

// The slots in the order of the names above: normal looks, then selected.
std::vector<GdkPixmap*> systemSlots(const UnitListPixmaps& images)
{
    std::vector<GdkPixmap*> slots(images.systemImages.begin(), images.systemImages.end());
    slots.insert(
        slots.end(), images.systemSelectedImages.begin(), images.systemSelectedImages.end());
    return slots;
}

std::vector<GdkPixmap*> formatSlots(const UnitListPixmaps& images)
{
    // The groups must be appended in the same order as formatFiles, or index i would compare
    // against the wrong name.
    std::vector<GdkPixmap*> slots;
    for (const auto* group : { &images.decimalImages, &images.decimalSelectedImages,
             &images.timeImages, &images.timeSelectedImages })
        slots.insert(slots.end(), group->begin(), group->end());
    slots.insert(slots.end(), images.dateImages.begin(), images.dateImages.end());
    slots.insert(slots.end(), images.dateSelectedImages.begin(), images.dateSelectedImages.end());
    return slots;
}

// One test parameter: newUnitScreen is passed to the constructor, and systemFiles names the files
// its system slots should hold.
struct Family {
    const char* name;
    bool newUnitScreen;
    const std::vector<std::string>* systemFiles;
};

// Lets gtest show the family by its name when a parameterised test fails.
void PrintTo(const Family& family, std::ostream* out) { *out << family.name; }

} // namespace

class UnitListPixmapFamily : public testing::TestWithParam<Family> { };

TEST_P(UnitListPixmapFamily, EverySlotHoldsItsImageInValueOrder)
{
    const Family family = GetParam();
    testing_harness::SandboxRoot sandbox;
    // Both system sets are written, so a family that loaded the other set would still load every
    // slot, and only the pointer comparison below would catch the mix-up.
    for (const auto* names : { &newSystemFiles, &classicSystemFiles, &formatFiles })
        for (const std::string& name : *names)
            writeImage(sandbox, name);
    QelK::QelGeneralMM context(false, false);

    // Captured so that any line printed for a missing image fails the test.
    testing::internal::CaptureStdout();
    const UnitListPixmaps images(&context, family.newUnitScreen);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(images.missingCount(), 0);

    // The context hands out one pixmap per file: asking it again for a file
    // gives the very pixmap the slot holds.
    const std::vector<GdkPixmap*> system = systemSlots(images);
    for (size_t i = 0; i < system.size(); ++i)
        EXPECT_EQ(system[i],
            context.create_pixmap(sandbox.path(pixmapDirectory + (*family.systemFiles)[i])))
            << (*family.systemFiles)[i];
    const std::vector<GdkPixmap*> formats = formatSlots(images);
    for (size_t i = 0; i < formats.size(); ++i)
        EXPECT_EQ(formats[i], context.create_pixmap(sandbox.path(pixmapDirectory + formatFiles[i])))
            << formatFiles[i];
}

// The suffix of each test name is the family name, e.g.
// EverySlotHoldsItsImageInValueOrder/Classic.
INSTANTIATE_TEST_SUITE_P(Families, UnitListPixmapFamily,
    testing::Values(Family { "NewUnitScreen", true, &newSystemFiles },
        Family { "Classic", false, &classicSystemFiles }),
    [](const testing::TestParamInfo<Family>& info) { return std::string(info.param.name); });

TEST(UnitListPixmaps, MissingImageIsReportedAndLeavesItsSlotEmpty)
{
    testing_harness::SandboxRoot sandbox;
    // Classic files are left out because the screen under test is the new one; two files are
    // skipped on purpose.
    for (const auto* names : { &newSystemFiles, &formatFiles })
        for (const std::string& name : *names)
            if (name != "units_us_selected.xpm" && name != "list_12.xpm")
                writeImage(sandbox, name);
    // A file that is there but no image counts as missing too.
    sandbox.writeFile(pixmapDirectory + "list_YYYYDDMM.xpm", "not an image");
    QelK::QelGeneralMM context(false, false);

    testing::internal::CaptureStdout();
    const UnitListPixmaps images(&context, true);
    const std::string printed = testing::internal::GetCapturedStdout();

    const std::string directory = sandbox.path(pixmapDirectory);
    // The three lines come in loading order: system images first, then time, then date.
    EXPECT_EQ(printed,
        "pixmap not found: " + directory + "units_us_selected.xpm\n"
            + "pixmap not found: " + directory + "list_12.xpm\n" + "pixmap not found: " + directory
            + "list_YYYYDDMM.xpm\n");
    EXPECT_EQ(images.missingCount(), 3);
    // Traced slots: units_us_selected is the third selected system image, so index 2; list_12 is
    // the second time image, so index 1; list_YYYYDDMM is the sixth date image, so index 5.
    EXPECT_EQ(images.systemSelectedImages[2], nullptr);
    EXPECT_EQ(images.timeImages[1], nullptr);
    EXPECT_EQ(images.dateImages[5], nullptr);
    // Neighbours of the empty slots still load, so one failure does not stop the rest.
    EXPECT_NE(images.systemSelectedImages[1], nullptr);
    EXPECT_NE(images.timeImages[0], nullptr);
    EXPECT_NE(images.dateSelectedImages[5], nullptr);
}
